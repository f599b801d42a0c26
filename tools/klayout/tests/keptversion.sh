#!/bin/sh
# lvs under plain Ruby takes KLayout's version for a kept run from the run itself only where the
# KLayout it would start is the very installation that NLE ran in: the same starter on PATH (or
# a link to it), unchanged, that plainly runs the same program. Otherwise it asks `klayout -v`,
# as a stand-in starter on PATH records, and the kept verdict is still shown when the answer is
# the same; an input changed, it does not wait for the answer. With the installed KLayout, lvs
# starts no KLayout at all (traced, where strace is installed).
# Usage: keptversion.sh TOOLS_DIR
tools=$(readlink -f "$1")
. "$tools/tests/lib.sh"

project=$(new_project)
cd "$project" || exit 1
kit_deck "$scratch/kit"
printf '# the kit LVS deck of the project\r\nload "%s/kit/kitlvs.lvs"\r\n' "$scratch" > KITLVS.rul
printf '* control.lvs of a kit project\r\n.deck KITLVS\r\n.tol RES R 1%%\r\n.end\r\n' > control.lvs
wrap sim/711xx.net LVSMOD.21 > 711XX.NET
printf '* run file\r\n.ext 711XX.ext\r\n.end\r\n' > test.lay
taken="^lvs: the verdict of the run of step 3 \(NLE\), inputs unchanged$"

# The program that the installed starter runs, and the library path it gives it, as KLayout
# itself sees them.
printf 'puts File.realpath("/proc/self/exe"), ENV.fetch("LD_LIBRARY_PATH", "")\n' > "$scratch/probe.rb"
klayout -b -r "$scratch/probe.rb" > "$scratch/probe" 2>&1 || fail "KLayout did not run the probe: $(cat "$scratch/probe")"
program=$(sed -n 1p "$scratch/probe")
libraries=$(sed -n 2p "$scratch/probe")

# stand_in DIR [PROGRAM]: a klayout starter in DIR that notes its words in $scratch/asked and
# runs PROGRAM (a shell word; the installed program by default) as the installed starter does.
stand_in() {
  mkdir -p "$1"
  printf '#!/bin/sh\necho "$@" >> %s/asked\nLD_LIBRARY_PATH=%s exec %s "$@"\n' \
    "$scratch" "$libraries" "${2:-$program}" > "$1/klayout"
  chmod +x "$1/klayout"
}
stand_in "$scratch/standin"
stand_in "$scratch/chosen" "\${KORAX_TEST_KLAYOUT:-$program}"
mkdir "$scratch/link"
ln -s "$scratch/standin/klayout" "$scratch/link/klayout"

# case | PATH's first folder for NLE | between NLE and lvs | for lvs | lvs asks klayout -v
while IFS='|' read -r case for_nle change for_lvs asks; do
  case=$(echo "$case" | xargs)
  asks=$(echo "$asks" | xargs)
  PATH="$(echo "$for_nle" | xargs):$PATH" run "NLE ($case)" NLE KITLVS 711XX 711XX
  expect_status 0
  [ -s 711XX.ext.kept ] || fail "$case: NLE kept no comparison"
  eval "$change"
  : > "$scratch/asked"
  PATH="$(echo "$for_lvs" | xargs):$PATH" run "lvs ($case)" lvs control.lvs 711XX.net test.lay
  expect_status 0
  expect_line "$taken"
  expect_line "^lvs: MATCH"
  if grep -qx -- -v "$scratch/asked"; then asked=yes; else asked=no; fi
  [ "$asked" = "$asks" ] || fail "$case: lvs asked klayout -v: $asked, expected $asks"
  if grep -v -x -- -v "$scratch/asked" | grep -q .; then
    fail "$case: lvs started KLayout beyond asking its version: $(cat "$scratch/asked")"
  fi
done <<CASES
the same stand-in                  | $scratch/standin | true                                      | $scratch/standin | no
a link to the same stand-in        | $scratch/standin | true                                      | $scratch/link    | no
the stand-in rewritten the same    | $scratch/standin | cp -p $scratch/standin/klayout k && mv k $scratch/standin/klayout | $scratch/standin | yes
the stand-in touched               | $scratch/standin | touch $scratch/standin/klayout            | $scratch/standin | yes
the installed KLayout, then a stand-in | /nonexistent | true                                      | $scratch/standin | yes
a stand-in that reads a variable   | $scratch/chosen  | true                                      | $scratch/chosen  | yes
CASES

# An input changed since NLE: lvs hands over to KLayout without waiting for the answer to -v
# (a stand-in that takes 20 s to give it), and the asking one is gone. lvs may end it before it
# has done anything, so it is known by its command line, which is this test's own.
mkdir "$scratch/slow"
slow="sleep 20.$$"
# shellcheck disable=SC2016 # the stand-in's own words
printf '#!/bin/sh\ncase "$1" in -v) exec %s ;; esac\nexec %s "$@"\n' "$slow" "$(command -v klayout)" > "$scratch/slow/klayout"
chmod +x "$scratch/slow/klayout"
run "NLE (for a changed input)" NLE KITLVS 711XX 711XX
printf '* .tol RES R 2%%\r\n' >> control.lvs
began=$(date +%s)
PATH="$scratch/slow:$PATH" run "lvs (an input changed, a slow klayout -v)" lvs control.lvs 711XX.net test.lay
took=$(($(date +%s) - began))
expect_status 0
expect_no_line "inputs unchanged"
[ "$took" -lt 15 ] || fail "$what: took $took s, waiting for klayout -v"
for cmdline in /proc/[0-9]*/cmdline; do
  [ "$(tr '\0' ' ' < "$cmdline" 2>/dev/null)" != "$slow " ] || fail "$what: the klayout asked for its version is still running"
done

# The installed KLayout at both steps: lvs starts no program of KLayout's at all.
if command -v strace > /dev/null 2>&1; then
  run "NLE (installed KLayout)" NLE KITLVS 711XX 711XX
  expect_status 0
  run "lvs (installed KLayout, traced)" strace -f -e trace=execve -o "$scratch/trace" lvs control.lvs 711XX.net test.lay
  expect_status 0
  expect_line "$taken"
  started=$(grep -E 'execve\("[^"]*klayout"' "$scratch/trace")
  [ -z "$started" ] || fail "lvs with the installed KLayout started it: $started"
else
  echo "note: strace is not installed; that lvs starts no KLayout for the installed one is not traced"
fi

finish
