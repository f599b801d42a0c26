#!/bin/sh
# A signal while netgen compares, in step 3 (NLE keeps netgen's comparison with a kit deck's
# run) and in step 4 (lvs with the built-in comparison): the run is cut short as any other, and
# netgen's scratch folder goes with it, as do netgen and the results. The netgen here takes its
# time (it waits), so that the signal finds it at work.
# Usage: netgensignal.sh TOOLS_DIR
tools=$(readlink -f "$1")
. "$tools/tests/lib.sh"
. "$tools/tests/starter.sh"

project=$(new_project)
cd "$project" || exit 1
wrap sim/711xx.net LVSMOD.21 > 711XX.NET
printf '* run file\r\n.ext 711XX.ext\r\n.end\r\n' > test.lay
printf '# %%include %s/demo.lvs\r\n' "$tools/tests/kit/lvs" > KITLVS.rul
mkdir "$scratch/slow"
cat > "$scratch/slow/netgen-lvs" <<STANDIN
#!/bin/sh
echo \$\$ > "$scratch/netgen.pid"
exec sleep 60
STANDIN
chmod +x "$scratch/slow/netgen-lvs"
run "the extraction for lvs" NLE 700NLE 711XX 711XX
expect_status 0

# control.lvs | adapter words | results
while IFS='|' read -r deck command files; do
  [ -n "$command" ] || continue
  what="$command, SIGTERM while netgen compares"
  printf '%b.netgen\r\n.end\r\n' "$deck" > control.lvs
  rm -f "$scratch/netgen.pid"
  # shellcheck disable=SC2086 # the command's words
  PATH="$scratch/slow:$PATH" start $command
  waited=0
  while [ ! -s "$scratch/netgen.pid" ] && [ $waited -lt 600 ]; do sleep 0.1; waited=$((waited + 1)); done
  [ -s "$scratch/netgen.pid" ] || fail "$what: netgen was never started"
  kill -s TERM "$starter"
  ended 10
  [ "$status" -eq 143 ] || fail "$what: status $status, expected 143"
  expect_line "^${command%% *}: interrupted; no result written$"
  # shellcheck disable=SC2086 # the result names
  gone $files
  ! running "$(cat "$scratch/netgen.pid")" || fail "$what: netgen is still running"
  left=$(find "$scratch" -maxdepth 1 -name 'korax-netgen*')
  [ -z "$left" ] || fail "$what: netgen's scratch folder is left: $left"
done <<'TABLE'
|lvs control.lvs 711XX.NET test.lay|711XX.lvsdb 711XX.lvsdb.log 711XX.html 711XX_files
.deck KITLVS\r\n|NLE KITLVS 711XX 711XX|711XX.ext 711XX.l2n 711XX.ext.log 711XX.ext.kept
TABLE
finish
