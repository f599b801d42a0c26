#!/bin/sh
# The adapters' own errors: each says in one line what is missing or wrong and ends with a
# non-zero status, never with a traceback or a report passed off as a result.
# Usage: errors.sh TOOLS_DIR
tools=$(readlink -f "$1")
. "$tools/tests/lib.sh"

project=$(new_project)
cd "$project" || exit 1
NLE 700NLE 711XX 711XX > /dev/null 2>&1 || fail "NLE on the demo layout"
wrap sim/amp.cir LVSMOD.21 > AMP.CIR
printf '.ext 711XX.ext\r\n.end\r\n' > test.lay
printf 'poly = input(1, 0\r\n' > BROKEN.rul
printf 'poly = input(1, 0)\r\npoly.widht(1.um).output("X")\r\n' > TYPO.rul
printf '# nothing\r\n' > EMPTY.rul
printf 'not a layout' > JUNK.gds
printf '.sch MISSING.CIR\r\n' > missing.lvs
printf '.sch AMP.CIR\r\n.tolerance RES R 1%%\r\n' > keyword.lvs
printf '.sch AMP.CIR\r\n.tol RES R much\r\n' > value.lvs
printf '.sch AMP.CIR\r\n.tol RES X 1%%\r\n' > param.lvs
printf '.subckt SS\r\n' > nosch.lvs
printf '.sch AMP.CIR\r\n.subckt TOP\r\n' > nosub.lvs
printf '.sch NOMODEL.CIR\r\n' > nomodel.lvs
wrap sim/amp.cir LVSMOD.99 > NOMODEL.CIR

# description | expected line (extended regular expression) | command
while IFS='|' read -r what line command; do
  [ -n "$what" ] || continue
  eval "run \"\$what\" $command"
  [ "$status" -ne 0 ] || fail "$what: status 0"
  [ "$status" -ne 1 ] || case $command in lvs*) fail "$what: status 1 passes for a mismatch" ;; esac
  [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "$what: not one line:
$out"
  expect_line "$line"
  expect_no_line "Traceback|\\.rb:[0-9]|from /|RBA::|#<"
done <<'TABLE'
DRCAA, layout missing|^DRCAA: layout 711YY.gds not found$|DRCAA 700DRC 711YY err
DRCAA, deck missing|^DRCAA: rule deck 700XYZ.rul not found \(looked in the current directory and in /.*decks\)$|DRCAA 700XYZ 711XX err
DRCAA, deck with a syntax error|^DRCAA: rule deck BROKEN.rul failed at line 1: syntax error|DRCAA BROKEN 711XX err
DRCAA, deck calling what does not exist|^DRCAA: rule deck TYPO.rul failed at line 2: undefined method .widht.$|DRCAA TYPO 711XX err
DRCAA, not a layout|^DRCAA: cannot read the layout JUNK.gds: |DRCAA 700DRC JUNK err
DRCAA, words missing|^usage: DRCAA RULES LAYOUT REPORT$|DRCAA 700DRC 711XX
NLE, layout missing|^NLE: layout 711YY.gds not found$|NLE 700NLE 711YY 711YY
NLE, deck missing|^NLE: rule deck 700XYZ.rul not found |NLE 700XYZ 711XX 711XX
NLE, deck that extracts nothing|^NLE: the rule deck EMPTY.rul extracts nothing|NLE EMPTY 711XX OUT
lvs, control file missing|^lvs: control file nocontrol.lvs not found$|lvs nocontrol.lvs 711XX.net test.lay
lvs, schematic missing|^lvs: schematic MISSING.CIR named in missing.lvs not found$|lvs missing.lvs 711XX.net test.lay
lvs, schematic not named|^lvs: nosch.lvs names no schematic \(a line .sch FILE\)$|lvs nosch.lvs 711XX.net test.lay
lvs, subcircuit missing|^lvs: the schematic AMP.CIR holds no subcircuit TOP$|lvs nosub.lvs 711XX.net test.lay
lvs, model file missing|^lvs: the schematic NOMODEL.CIR includes LVSMOD.99, which is not found$|lvs nomodel.lvs 711XX.net test.lay
lvs, unknown keyword|^lvs: keyword.lvs line 2: .tolerance is not a control keyword|lvs keyword.lvs 711XX.net test.lay
lvs, tolerance not a number|^lvs: value.lvs line 2: the tolerance much is not a number or a percentage$|lvs value.lvs 711XX.net test.lay
lvs, parameter unknown|^lvs: the device class RES has no parameter X |lvs param.lvs 711XX.net test.lay
lvs, extracted netlist missing|^lvs: extracted netlist 711YY.net not found|lvs control.lvs 711YY.net test.lay
lvs, run file missing|^lvs: run file none.lay not found$|lvs control.lvs 711XX.net none.lay
TABLE

# A failed run takes away the result of an earlier one, so that it is not taken for this one.
DRCAA 700DRC 711XX err > /dev/null 2>&1
run "DRCAA over an earlier report" DRCAA BROKEN 711XX err
[ ! -e err.lyrdb ] || fail "a failed DRCAA run left err.lyrdb behind"
run "NLE over an earlier netlist" NLE BROKEN 711XX 711XX
[ ! -e 711XX.net ] || fail "a failed NLE run left 711XX.net behind"

# Without klayout on PATH the adapters say so; the tools they need besides it stay reachable.
mkdir "$scratch/nokl"
for tool in sh dirname readlink; do ln -s "$(command -v $tool)" "$scratch/nokl/$tool"; done
for adapter in DRCAA NLE lvs; do
  run "$adapter without klayout" env PATH="$scratch/nokl" "$tools/bin/$adapter" A B C
  expect_status 2
  expect_line "^$adapter: klayout is not installed \(Debian package klayout\), so $adapter cannot run$"
done

# make-demo never replaces what a directory holds, whatever the letter case.
mkdir "$scratch/taken"
printf 'mine\r\n' > "$scratch/taken/TEST.LAY"
run "make-demo on a project with test.lay" "$tools/make-demo" "$scratch/taken"
expect_status 1
expect_line "^make-demo: .* already holds TEST.LAY; choose a new or empty directory$"
[ "$(cat "$scratch/taken/TEST.LAY")" = "$(printf 'mine\r')" ] || fail "make-demo changed TEST.LAY"
[ ! -e "$scratch/taken/711xx.gds" ] || fail "make-demo filled a directory it refused"

finish
