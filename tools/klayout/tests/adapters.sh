#!/bin/sh
# The three adapters on the demo project, without the step programs: DRCAA finds exactly the
# planted violations, NLE leaves the extraction, lvs tells a match from a mismatch.
# Usage: adapters.sh TOOLS_DIR
tools=$(readlink -f "$1")
. "$tools/tests/lib.sh"

project=$(new_project)
cd "$project" || exit 1

# DRCAA: every rule of 700DRC is counted; the good layout has no error, the bad one exactly the
# narrow resistor body and the pad too close to its neighbour.
rules="POLY.W POLY.S CONT.W POLY.EC M1.EC CONT.P M1.W M1.S"
for case in "711XX 0 -" "711XXBAD 2 POLY.W M1.S"; do
  # shellcheck disable=SC2086 # the case's words become the arguments
  set -- $case
  layout=$1 total=$2
  shift 2
  run "DRCAA on $layout" DRCAA 700DRC "$layout" err
  expect_status 0
  for rule in $rules; do
    count=0
    for planted in "$@"; do [ "$planted" = "$rule" ] && count=1; done
    expect_line "^  $rule +$count  "
  done
  expect_line "^DRCAA: $total errors in total, written to err.lyrdb$"
  # The report is what the viewer shows over the layout: it must name the layout's top cell.
  run "the report of $layout" klayout -b -r "$tools/tests/reportcheck.rb" -rd report=err.lyrdb
  expect_line "^top cell $layout, $total items$"
done

# NLE: the extraction of the good layout as OUTPUT.ext, one circuit per cell, with the shapes
# beside it for the netlist browser; progress and KLayout's log kept apart.
run "NLE" NLE 700NLE 711XX 711XX
expect_status 0
expect_line "^  devices RES extracted +[0-9.]+ s$"
expect_line "^  circuit 711XX: 2 devices, 3 nets$"
expect_line "^NLE: netlist written to 711XX.ext$"
if [ -f 711XX.ext ]; then
  grep -q '^\.SUBCKT 711XX' 711XX.ext || fail "711XX.ext holds no .SUBCKT 711XX"
  [ "$(grep -c '^R' 711XX.ext)" -eq 2 ] || fail "711XX.ext does not hold two resistors"
else
  fail "NLE left no 711XX.ext"
fi
[ -f 711XX.l2n ] || fail "NLE left no 711XX.l2n"
[ ! -e 711XX.ext.log ] || [ -s 711XX.ext.log ] || fail "NLE left an empty log"
[ ! -e 711XX.net ] || fail "NLE wrote 711XX.net"
leftovers=$(find . -name '.*.tmp')
[ -z "$leftovers" ] || fail "NLE left unfinished files: $leftovers"

# lvs: the schematic of the second word, wrapped as korax1 does, against the extraction that
# test.lay names on its .ext line as KORAX3 leaves it.
printf '* run file\r\n.ext 711XX.ext\r\n.end\r\n' > test.lay
lvs_case() { # description, R2 value, tolerance line, expected status, R2 as lvs shows it
  sed "s/^R2 MID 0 1K/R2 MID 0 $2/" sim/711xx.net > sim/case.net
  wrap sim/case.net LVSMOD.21 > 711XX.NET
  printf '%s\r\n.end\r\n' "$3" > control.lvs
  run "lvs, $1" lvs control.lvs 711XX.net test.lay
  expect_status "$4"
  if [ "$4" -eq 0 ]; then
    expect_line "^lvs: MATCH - the layout 711XX is the schematic SS \(3 of 3 nets and 2 of 2 devices match\)$"
  else
    expect_line "^lvs: MISMATCH - the layout 711XX differs from the schematic SS \(1 of 3 nets and 1 of 2 devices match\)$"
    expect_line "^  device +R\\\$[12] \(RES R=1000\) += R2 \(RES R=$5\) +values differ$"
  fi
  expect_line "^lvs: layout 711XX \(711XX.ext\) against schematic 711XX.NET, subcircuit SS$"
  expect_line "^lvs: to see it over the layout: klayout 711xx.gds -mn 711XX.lvsdb  \(the netlist browser\)$"
}
lvs_case "the same values" 1K "* no tolerance" 0
lvs_case "R2 changed, no tolerance" 1.5K "* no tolerance" 1 1500
lvs_case "R2 changed" 1.5K ".tol RES R 1%" 1 1500
lvs_case "R2 within 1%" 1.005K ".tol RES R 1%" 0
lvs_case "R2 outside 1%" 1.02K ".tol RES R 1%" 1 1020
lvs_case "R2 within 25 ohm" 1.02K ".tol RES R 25" 0
lvs_case "R2 outside 10 ohm" 1.02K ".tol RES R 10" 1 1020

# The results database is the comparison over the layout's shapes, as the netlist browser reads it.
run "the results database" klayout -b -r "$tools/tests/lvsdbcheck.rb" -rd lvsdb=711XX.lvsdb
expect_line "^layout 711XX with shapes, compared with SS: 1 of 3 nets match$"

# A device too many in the schematic is shown without a partner.
wrap sim/711xx.net LVSMOD.21 | sed 's/^\.ENDS/R3 MID 0 1K\r\n.ENDS/' > 711XX.NET
printf '* nothing\r\n' > control.lvs
run "lvs, a device too many" lvs control.lvs 711XX.net test.lay
expect_status 1
expect_line "^  device +- += R3 \(RES R=1000\) +no partner$"

# A .sch line names the schematic in place of the second word.
wrap sim/711xx.net LVSMOD.21 > OTHER.NET
printf '.sch OTHER.NET\r\n' > control.lvs
run "lvs, .sch in the control file" lvs control.lvs 711XX.net test.lay
expect_status 0
expect_line "^lvs: layout 711XX \(711XX.ext\) against schematic OTHER.NET, subcircuit SS$"

# The layout that test.lay names is the circuit compared, out of several in the extraction.
wrap sim/711xx.net LVSMOD.21 > 711XX.NET
printf '* nothing\r\n' > control.lvs
# shellcheck disable=SC2016 # R$1 is the device's name
{ printf '.SUBCKT OTHER\r\nR$1 A B 1000 RES\r\n.ENDS OTHER\r\n'; cat 711XX.ext; } > BOTH.ext
for case in "711XX 0" "OTHER 1"; do
  # shellcheck disable=SC2086 # the case's words become the arguments
  set -- $case
  cp BOTH.ext "$1.ext"
  printf '.ext %s.ext\r\n.end\r\n' "$1" > test.lay
  run "lvs, test.lay naming $1" lvs control.lvs 711XX.net test.lay
  expect_status "$2"
  expect_line "^lvs: layout $1 \($1.ext\) against schematic 711XX.NET, subcircuit SS$"
done

# The sample layouts made through the starter, as the Windows demo makes them: the script tells
# the starter of its ordinary end, so that the run counts as done and keeps what it made.
mkdir "$scratch/sample"
run "makesample.rb through the starter" "$tools/scripts/run" KORAXDEMO makesample.rb FOLDER 1 "$scratch/sample"
expect_status 0
[ -z "$out" ] || fail "$what: it says $out"
[ -s "$scratch/sample/711xx.gds" ] && [ -s "$scratch/sample/711xxbad.gds" ] || fail "$what: no sample layouts"

finish
