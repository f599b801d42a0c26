#!/bin/sh
# The adapters' own errors: each says in one line what is missing or wrong and ends with status
# 2, never with a traceback or a report passed off as a result; no result of an earlier run, no
# unfinished file and no input is left replaced or behind.
# Usage: errors.sh TOOLS_DIR
tools=$(readlink -f "$1")
. "$tools/tests/lib.sh"

project=$(new_project)
cd "$project" || exit 1
NLE 700NLE 711XX 711XX > /dev/null 2>&1 || fail "NLE on the demo layout"
wrap sim/711xx.net LVSMOD.21 > 711XX.NET
printf '.ext 711XX.ext\r\n.end\r\n' > test.lay
printf '.ext 711YY.ext\r\n.end\r\n' > noext.lay
printf '* no .ext line\r\n.end\r\n' > bare.lay
printf 'poly = input(1, 0\r\n' > BROKEN.rul
printf 'poly = input(1, 0)\r\npoly.widht(1.um).output("X")\r\n' > TYPO.rul
printf '# nothing\r\n' > EMPTY.rul
printf 'load "nowhere/kit.drc"\r\n' > NOKIT.rul
# shellcheck disable=SC2016 # the decks' own globals
printf 'source($input)\r\nschematic($schematic)\r\n' > NOCMP.rul
# shellcheck disable=SC2016
printf 'source($input)\r\ncompare\r\n' > NOSCH.rul
printf 'not a layout' > JUNK.gds
printf '.sch MISSING.CIR\r\n' > missing.lvs
printf '.tolerance RES R 1%%\r\n' > keyword.lvs
printf '.tol RES R much\r\n' > value.lvs
printf '.tol RES X 1%%\r\n' > param.lvs
printf '.subckt TOP\r\n' > nosub.lvs
printf '.sch NOMODEL.NET\r\n' > nomodel.lvs
printf '.deck 700XYZ\r\n' > nodeck.lvs
printf '.deck NOCMP\r\n' > nocmp.lvs
printf '.deck NOSCH\r\n' > nosch.lvs
wrap sim/711xx.net LVSMOD.99 > NOMODEL.NET
cp 700nle.rul KIT.ext
cp 700drc.rul R.lyrdb
cp 711xx.gds L.lyrdb
cp 711XX.NET SCH.lvsdb
printf '.ext SCH.ext\r\n.end\r\n' > sch.lay
# A layout saved with no cell in it, a schematic given compressed, and one whose R1 lost its value.
# shellcheck disable=SC2016 # KLayout's global
printf 'RBA::Layout.new.write($output)\n' > "$scratch/empty.rb"
klayout -b -r "$scratch/empty.rb" -rd output=EMPTY.gds || fail "KLayout wrote no empty layout"
gzip -c sim/711xx.net > GZIP.NET
printf '.sch GZIP.NET\r\n' > gzip.lvs
sed 's/^R1 IN MID 1K/R1 IN MID/' sim/711xx.net > sim/noval.net
wrap sim/noval.net LVSMOD.21 > NOVAL.NET
printf '.sch NOVAL.NET\r\n' > noval.lvs

# description | expected line (extended regular expression) | command
while IFS='|' read -r what line command; do
  [ -n "$what" ] || continue
  # The error is one line on the error output, whatever the adapter showed before it.
  eval "$command" > "$scratch/shown" 2> "$scratch/error"
  status=$?
  out=$(cat "$scratch/error")
  [ "$status" -eq 2 ] || fail "$what: status $status, expected 2"
  [ "$(wc -l < "$scratch/error")" -eq 1 ] || fail "$what: not one line:
$out"
  expect_line "$line"
  # The log that the line names is kept for the user to read.
  log=$(sed -n "s/.*(KLayout's log: \(.*\))\$/\1/p" "$scratch/error")
  [ -z "$log" ] || [ -s "$log" ] || fail "$what: the line names the log $log, which is not there"
  out=$(cat "$scratch/shown" "$scratch/error")
  expect_no_line "Traceback|\\.rb:[0-9]|from /|RBA::|#<"
done <<'TABLE'
DRCAA, layout missing|^DRCAA: layout 711YY.gds not found$|DRCAA 700DRC 711YY err
DRCAA, deck missing|^DRCAA: rule deck 700XYZ.rul not found \(looked in the current directory and in /.*decks\)$|DRCAA 700XYZ 711XX err
DRCAA, deck with a syntax error|^DRCAA: rule deck BROKEN.rul failed at line 1: syntax error|DRCAA BROKEN 711XX err
DRCAA, deck calling what does not exist|^DRCAA: rule deck TYPO.rul failed at line 2: undefined method .widht.$|DRCAA TYPO 711XX err
DRCAA, deck loading what is not there|^DRCAA: the deck NOKIT.rul loads nowhere/kit.drc, which is not found|DRCAA NOKIT 711XX err
DRCAA, not a layout|^DRCAA: cannot read the layout JUNK.gds: |DRCAA 700DRC JUNK err
DRCAA, report over the layout|^DRCAA: the output L.lyrdb would replace the layout L.lyrdb; DRCAA writes no result over its own input$|DRCAA 700DRC L.LYRDB L
DRCAA, report over the deck|^DRCAA: the output R.lyrdb would replace the rule deck R.lyrdb;|DRCAA R.LYRDB 711XX R
DRCAA, layout without a cell|^DRCAA: the layout EMPTY.gds holds no cell$|DRCAA 700DRC EMPTY err
DRCAA, words missing|^usage: DRCAA RULES LAYOUT REPORT$|DRCAA 700DRC 711XX
NLE, layout missing|^NLE: layout 711YY.gds not found$|NLE 700NLE 711YY 711YY
NLE, deck missing|^NLE: rule deck 700XYZ.rul not found |NLE 700XYZ 711XX OUT
NLE, layout without a cell|^NLE: the layout EMPTY.gds holds no cell$|NLE 700NLE EMPTY OUT
NLE, deck that extracts nothing|^NLE: the rule deck EMPTY.rul extracts nothing|NLE EMPTY 711XX OUT
NLE, extraction over the deck|^NLE: the output KIT.ext would replace the rule deck KIT.ext;|NLE KIT.EXT 711XX KIT
lvs, control file missing|^lvs: control file nocontrol.lvs not found$|lvs nocontrol.lvs 711XX.net test.lay
lvs, schematic missing|^lvs: schematic 711YY.net not found \(korax1 puts the netlist of the layout there\)$|lvs control.lvs 711YY.net test.lay
lvs, schematic of .sch missing|^lvs: schematic MISSING.CIR named in missing.lvs not found$|lvs missing.lvs 711XX.net test.lay
lvs, subcircuit missing|^lvs: the schematic 711XX.NET holds no subcircuit TOP$|lvs nosub.lvs 711XX.net test.lay
lvs, schematic not text|^lvs: the schematic GZIP.NET is not a SPICE netlist \(it holds binary data\)$|lvs gzip.lvs 711XX.net test.lay
lvs, card without its value|^lvs: the schematic NOVAL.NET line 4: R1 IN MID has no value$|lvs noval.lvs 711XX.net test.lay
lvs, model file missing|^lvs: the schematic NOMODEL.NET includes LVSMOD.99, which is not found$|lvs nomodel.lvs 711XX.net test.lay
lvs, unknown keyword|^lvs: keyword.lvs line 1: .tolerance is not a control keyword|lvs keyword.lvs 711XX.net test.lay
lvs, tolerance not a number|^lvs: value.lvs line 1: the tolerance much is not a number or a percentage$|lvs value.lvs 711XX.net test.lay
lvs, parameter unknown|^lvs: the device class RES has no parameter X |lvs param.lvs 711XX.net test.lay
lvs, extraction missing|^lvs: extraction 711YY.ext not found \(NLE writes it when KORAX3 runs\)$|lvs control.lvs 711XX.net noext.lay
lvs, run file without .ext|^lvs: the run file bare.lay names no extraction \(a line .ext LAYOUT.ext\)$|lvs control.lvs 711XX.net bare.lay
lvs, run file missing|^lvs: run file none.lay not found$|lvs control.lvs 711XX.net none.lay
lvs, results over the schematic|^lvs: the output SCH.lvsdb would replace the schematic SCH.lvsdb;|lvs control.lvs SCH.lvsdb sch.lay
lvs, LVS deck missing|^lvs: rule deck 700XYZ.rul not found |lvs nodeck.lvs 711XX.net test.lay
lvs, LVS deck that does not compare|^lvs: the LVS deck NOCMP.rul compares nothing \(it must end in compare\)|lvs nocmp.lvs 711XX.net test.lay
lvs, LVS deck without a schematic|^lvs: the LVS deck NOSCH.rul reads no schematic \(it must call schematic\(\$schematic\)\)|lvs nosch.lvs 711XX.net test.lay
TABLE
for input in 711xx.gds 700drc.rul 711XX.NET KIT.ext SCH.lvsdb R.lyrdb L.lyrdb; do
  [ -f "$input" ] || fail "a refused run removed $input"
done

# A result is always of its own kind: a report named as korax1's netlist goes beside it.
cp 711XX.NET "$scratch/schematic"
run "DRCAA, report named as the schematic" DRCAA 700DRC 711XX 711XX.NET
expect_status 0
expect_line "^DRCAA: 0 errors in total, written to 711XX.NET.lyrdb$"
cmp -s 711XX.NET "$scratch/schematic" || fail "DRCAA changed 711XX.NET"

# A failed or interrupted run takes away the results of an earlier one, so that they are not
# taken for this one, and leaves no unfinished file behind.
stale_case() { # description, result files, command...
  what=$1 files=$2
  shift 2
  "$@" > /dev/null 2>&1
  status=$?
  for file in $files; do
    [ ! -e "$file" ] || fail "$what: $file of an earlier run is still there"
  done
  leftovers=$(find . -name '.*.tmp')
  [ -z "$leftovers" ] || fail "$what: unfinished files left: $leftovers"
  [ "$status" -ne 0 ] || fail "$what: status 0"
}
keep_earlier
stale_case "DRCAA, deck failing" "err.lyrdb" DRCAA BROKEN 711XX err
earlier
stale_case "DRCAA, layout missing" "err.lyrdb err.lyrdb.log" DRCAA 700DRC 711YY err
earlier
stale_case "DRCAA, deck missing" "err.lyrdb err.lyrdb.log" DRCAA 700XYZ 711XX err
earlier
stale_case "NLE, deck failing" "711XX.ext 711XX.l2n" NLE BROKEN 711XX 711XX
earlier
stale_case "NLE, layout missing" "711XX.ext 711XX.l2n 711XX.ext.log" NLE 700NLE 711XX.NONE 711XX
earlier
stale_case "lvs, schematic missing" "711XX.lvsdb 711XX.lvsdb.log" lvs control.lvs 711YY.net test.lay
earlier
stale_case "lvs, deck failing" "711XX.lvsdb" lvs nocmp.lvs 711XX.net test.lay

# Without klayout on PATH the adapters say so; the tools they need besides it stay reachable.
mkdir "$scratch/nokl"
for tool in sh dirname readlink; do ln -s "$(command -v $tool)" "$scratch/nokl/$tool"; done
for adapter in DRCAA NLE lvs; do
  run "$adapter without klayout" env PATH="$scratch/nokl" "$tools/bin/$adapter" A B C
  expect_status 2
  expect_line "^$adapter: klayout is not installed \(Debian package klayout\), so $adapter cannot run$"
done

# The wrong number of words and a missing KLayout come before anything runs: the files of an
# earlier run stay as they were (the words do not tell which are the adapter's).
earlier
cp err.lyrdb "$scratch/earlier.lyrdb"
DRCAA 700DRC MY LAY err > /dev/null 2>&1
PATH="$scratch/nokl" "$tools/bin/DRCAA" 700DRC 711XX err > /dev/null 2>&1
cmp -s err.lyrdb "$scratch/earlier.lyrdb" || fail "a refusal before the run changed err.lyrdb"

# make-demo never replaces what a directory holds, whatever the letter case.
mkdir "$scratch/taken"
printf 'mine\r\n' > "$scratch/taken/TEST.LAY"
run "make-demo on a project with test.lay" "$tools/make-demo" "$scratch/taken"
expect_status 1
expect_line "^make-demo: .* already holds TEST.LAY; choose a new or empty directory$"
[ "$(cat "$scratch/taken/TEST.LAY")" = "$(printf 'mine\r')" ] || fail "make-demo changed TEST.LAY"
[ ! -e "$scratch/taken/711xx.gds" ] || fail "make-demo filled a directory it refused"

finish
