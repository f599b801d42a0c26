#!/bin/sh
# netgen's comparison on a kept run of step 3 (a kit's deck run once by NLE for steps 3 and 4):
# lvs under plain Ruby makes it afresh, without starting KLayout, and shows what lvs in KLayout
# shows on the same kept run (screen, page, log, status) and what a fresh run of the deck shows
# (the verdict's lines, the page's second comparison, status), for a match, a mismatch and a
# disagreement; a setup file changed since step 3 is read as it is now. netgen missing, a netgen
# that writes no report and a setup file that is not there hand over to lvs in KLayout, which
# says why, with the earlier results left as they were until then.
# Usage: netgenkept.sh TOOLS_DIR
tools=$(readlink -f "$1")
. "$tools/tests/lib.sh"

require_netgen
project=$(new_project)
cd "$project" || exit 1
printf '# %%include %s/demo.lvs\r\n' "$tools/tests/kit/lvs" > KITLVS.rul
printf '* run file\r\n.ext 711XX.ext\r\n.end\r\n' > test.lay
wrap sim/711xx.net LVSMOD.21 > "$scratch/schematic"
taken="^lvs: the verdict of the run of step 3 \(NLE\), inputs unchanged$"

# A klayout that answers -v but fails to run anything.
mkdir "$scratch/fake" "$scratch/bare"
klayout_without_batch "$scratch/nobatch"
# A netgen that ends with status 0 and writes no report; a PATH without netgen.
printf '#!/bin/sh\nexit 0\n' > "$scratch/fake/netgen-lvs"
chmod +x "$scratch/fake/netgen-lvs"
for program in sh ruby klayout dirname readlink mktemp env true grep rm kill sleep; do
  ln -s "$(command -v "$program")" "$scratch/bare/$program"
done

# lvs_run WHAT [PATH]
lvs_run() {
  run "$1" env PATH="${2:-$PATH}" lvs control.lvs 711XX.NET test.lay
}
# kept_as NAME: what lvs showed and left (times of stages aside), as $scratch/NAME.*.
kept_as() {
  printf '%s\n' "$out" | sed -E 's/ +[0-9]+\.[0-9] s$/ (time) s/' > "$scratch/$1.out"
  echo "$status" > "$scratch/$1.status"
  sed 's/<td>[0-9-]* [0-9:]*<\/td>/<td>(time)<\/td>/' 711XX.html > "$scratch/$1.html"
  cp 711XX.lvsdb.log "$scratch/$1.log"
}
# The verdict's lines: from KLayout's comparison's line on.
verdict_of() {
  sed -n "/^lvs: KLayout's comparison: /,\$p" "$scratch/$1.out"
}
# netgen's section of the page.
second_of() {
  sed -n "/^<h2>Second comparison, by netgen/,/^<h2>KLayout's comparison, /p" "$scratch/$1.html"
}
same() {
  cmp -s "$scratch/$2" "$scratch/$3" || fail "$what: $1 differ:
$(diff "$scratch/$2" "$scratch/$3")"
}

# case | .netgen line | the schematic's change | setup for NLE | setup for lvs | status | KLayout | netgen
while IFS='|' read -r case netgen change before after code klayout second; do
  printf '.deck KITLVS\r\n.netgen %s\r\n.end\r\n' "$netgen" > control.lvs
  sed "$change" "$scratch/schematic" > 711XX.NET
  kit_setup $before > kit.tcl
  run "$case: NLE" NLE KITLVS 711XX 711XX
  expect_line "^NLE: compared with the schematic as well; lvs shows the verdict of this run$"
  kit_setup $after > kit.tcl
  lvs_run "$case: lvs on the kept run, KLayout not to be started" "$scratch/nobatch:$PATH"
  expect_status "$code"
  expect_no_line "klayout was started"
  expect_line "$taken"
  expect_line "^lvs: KLayout's comparison: $klayout "
  expect_line "^lvs: netgen's comparison: $second$"
  if [ "$klayout" = "$second" ]; then
    expect_line "^lvs: $klayout - the layout 711XX "
    expect_line "^lvs: netgen agrees$"
  else
    expect_line "^lvs: DISAGREE - the two comparisons disagree: KLayout's says $klayout, netgen's says $second;"
  fi
  kept_as plain
  # The same kept run shown by lvs in KLayout.
  run "$case: lvs in KLayout on the kept run" "$tools/scripts/run" lvs lvs.rb "CONTROL SCHEMATIC RUNFILE" 3 \
    control.lvs 711XX.NET test.lay
  expect_line "$taken"
  kept_as klayout
  same "the screens" plain.out klayout.out
  same "the statuses" plain.status klayout.status
  same "the pages" plain.html klayout.html
  same "the logs" plain.log klayout.log
  # The deck run afresh by lvs.
  rm 711XX.ext.kept
  lvs_run "$case: lvs running the deck afresh"
  expect_no_line "inputs unchanged"
  kept_as fresh
  same "the statuses" plain.status fresh.status
  verdict_of plain > "$scratch/plain.verdict"
  verdict_of fresh > "$scratch/fresh.verdict"
  same "the verdicts" plain.verdict fresh.verdict
  second_of plain > "$scratch/plain.second"
  second_of fresh > "$scratch/fresh.second"
  [ -s "$scratch/plain.second" ] || fail "$what: the page shows no second comparison"
  same "the pages' second comparisons" plain.second fresh.second
  grep '<title>' "$scratch/plain.html" > "$scratch/plain.title"
  grep '<title>' "$scratch/fresh.html" > "$scratch/fresh.title"
  same "the pages' titles" plain.title fresh.title
done <<'CASES'
match, lvs's own setup||s/^x$//|compared|compared|0|MATCH|MATCH
mismatch, the kit's setup|kit.tcl|s/^R2 MID 0 1K/R2 MID 0 1.5K/|compared|compared|1|MISMATCH|MISMATCH
disagreement, the setup changed since NLE|kit.tcl|s/^R2 MID 0 1K/R2 MID 0 1.5K/|compared|left-out|1|MISMATCH|MATCH
CASES

# Where netgen's comparison cannot be made, lvs hands over before it touches anything, and lvs
# in KLayout says why.
printf '.deck KITLVS\r\n.netgen kit.tcl\r\n.end\r\n' > control.lvs
cp "$scratch/schematic" 711XX.NET
kit_setup compared > kit.tcl
run "NLE for the hand-over" NLE KITLVS 711XX 711XX
lvs_run "lvs on the kept run"
expect_status 0
cp 711XX.lvsdb "$scratch/earlier.lvsdb"
# case | PATH | the change before lvs | its undoing | what lvs in KLayout says
while IFS='|' read -r case path change undo line; do
  path=$(eval echo "$path")
  eval "$change"
  lvs_run "$case, KLayout not to be started" "$scratch/nobatch:$path"
  expect_line "klayout was started"
  cmp -s "$scratch/nobatch/at-start/711XX.lvsdb" "$scratch/earlier.lvsdb" ||
    fail "$what: lvs removed or changed 711XX.lvsdb before it handed over"
  lvs_run "$case" "$path"
  expect_status 2
  expect_line "$line"
  eval "$undo"
  cp "$scratch/earlier.lvsdb" 711XX.lvsdb
done <<'CASES'
netgen not installed|$tools/bin:$scratch/bare|true|true|^lvs: control.lvs asks for a second comparison by netgen, which is not installed \(Debian package netgen-lvs\)$
a netgen that writes no report|$scratch/fake:$PATH|true|true|^lvs: the second comparison, by netgen, did not run: netgen wrote no report
the setup file gone|$PATH|mv kit.tcl kit.gone|mv kit.gone kit.tcl|^lvs: netgen's setup file kit.tcl named in control.lvs not found$
CASES

finish
