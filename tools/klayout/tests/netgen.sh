#!/bin/sh
# The second comparison, by netgen: circuits whose truth is known, each with a change, through
# KLayout's comparison and netgen's and the combined verdict (the expected verdicts are written
# in the table below); a kit's setup that makes the two disagree; netgen missing, or ending
# without a report, which is no verdict.
# Usage: netgen.sh TOOLS_DIR
tools=$(readlink -f "$1")
. "$tools/tests/lib.sh"

require_netgen
fixtures=$tools/tests/netgen
project=$(new_project)
cd "$project" || exit 1
grep -q '^\.netgen' control.lvs || fail "the demo's control.lvs does not ask for the second comparison"
run "NLE on the demo" NLE 700NLE 711XX 711XX
expect_status 0
cp 711XX.ext divider.ext
wrap sim/711xx.net LVSMOD.21 > divider.net
cp "$fixtures/inv.ext" "$fixtures/inv.cir" "$fixtures/tap.ext" "$fixtures/tap.cir" .
mkdir cells
cp "$fixtures/inv.cir" inv.cir
cp "$fixtures/cells/inv_1.cdl" cells/inv_1.cdl

# The schematic of each circuit, the file a change is made in, its subcircuit and .tol line.
schematic_of() {
  case $1 in
    divider) echo "divider.net divider.net SS RES R 1%" ;;
    inv) echo "inv.cir cells/inv_1.cdl sky130_fd_sc_hd__inv_1 sky130_fd_pr__nfet_01v8 W 10%" ;;
    tap) echo "tap.cir tap.cir nfet_tap nfet_03v3 W 10%" ;;
  esac
}

# circuit | change (a sed script on the schematic's changed file) | KLayout | netgen | status
# KLayout's comparison pairs nets by their place in the circuit alone: two top pins swapped
# (the inverter's input and output, the nfet's drain and gate, all of its nets pins) match
# there; netgen's pins are compared by name, and the two disagree.
while IFS='|' read -r circuit change klayout netgen code; do
  set -- $(schematic_of "$circuit")
  schematic=$1 changed=$2 subckt=$3
  shift 3
  cp "$changed" "$scratch/kept"
  sed -i "$change" "$changed"
  printf '* run file\r\n.ext %s.ext\r\n.end\r\n' "$circuit" > test.lay
  printf '.sch %s\r\n.subckt %s\r\n.tol %s\r\n.netgen\r\n.end\r\n' "$schematic" "$subckt" "$*" > control.lvs
  run "$circuit with the change '$change'" lvs control.lvs "$schematic" test.lay
  expect_status "$code"
  expect_line "^lvs: KLayout's comparison: $klayout "
  expect_line "^lvs: netgen's comparison: $netgen$"
  if [ "$klayout" = "$netgen" ]; then
    expect_line "^lvs: $klayout - the layout "
    expect_line "^lvs: netgen agrees$"
  else
    expect_line "^lvs: DISAGREE - the two comparisons disagree: KLayout's says $klayout, netgen's says $netgen;"
  fi
  cp "$scratch/kept" "$changed"
done <<'CASES'
divider|s/^x$//|MATCH|MATCH|0
divider|s/^R2 MID 0 1K/R2 MID 0 1.5K/|MISMATCH|MISMATCH|1
divider|s/^R2 MID 0 1K/R2 MID 0 1.005K/|MATCH|MATCH|0
divider|/^R2 /d|MISMATCH|MISMATCH|1
divider|s/^R2 MID 0 1K/R2 MID 0 1K\nR3 MID 0 2K/|MISMATCH|MISMATCH|1
inv|s/^x$//|MATCH|MATCH|0
inv|s/w=0.65u/w=0.75u/|MISMATCH|MISMATCH|1
inv|s/w=0.65u/w=0.68u/|MATCH|MATCH|0
inv|s/^MMIN1 Y A /MMIN1 A Y /|MISMATCH|MISMATCH|1
inv|/^MMIP1 /,/^+/d|MISMATCH|MISMATCH|1
inv|s/^\(MMIN1 Y A VGND VNB sky130_fd_pr__nfet_01v8 m=1 w=\)0.65u\(.*\)$/&\nMMIN2 Y A VGND VNB sky130_fd_pr__nfet_01v8 m=1 w=0.42u\2/|MISMATCH|MISMATCH|1
inv|s/^\(M\w*\) Y A /\1 A Y /|MATCH|MISMATCH|1
tap|s/^x$//|MATCH|MATCH|0
tap|s/W=0.36u/W=0.42u/|MISMATCH|MISMATCH|1
tap|s/W=0.36u/W=0.38u/|MATCH|MATCH|0
tap|s/^M1 D G S/M1 G D S/|MATCH|MISMATCH|1
tap|/^M1 /d|MISMATCH|MISMATCH|1
CASES

# A kit's setup file that compares what KLayout's comparison does not: the two disagree.
cp "$fixtures/nopermute.tcl" kit.tcl
printf '* run file\r\n.ext inv.ext\r\n.end\r\n' > test.lay
printf '.sch inv.cir\r\n.subckt sky130_fd_sc_hd__inv_1\r\n.netgen kit.tcl\r\n.end\r\n' > control.lvs
run "a kit's setup without permutations" lvs control.lvs inv.cir test.lay
expect_status 1
expect_line "^lvs: KLayout's comparison: MATCH "
expect_line "^lvs: netgen's comparison: MISMATCH$"
expect_line "^lvs: DISAGREE - the two comparisons disagree: KLayout's says MATCH, netgen's says MISMATCH; the layout INV is not shown to be the schematic SKY130_FD_SC_HD__INV_1$"
grep -q 'Second comparison, by netgen: MISMATCH' inv.html || fail "$what: the page does not show netgen's verdict"
grep -q 'The two comparisons disagree' inv.html || fail "$what: the page does not say that the two disagree"
grep -q '<title>LVS of inv: DISAGREE</title>' inv.html || fail "$what: the page's title does not say that the two disagree"
printf '.sch inv.cir\r\n.subckt sky130_fd_sc_hd__inv_1\r\n.netgen KIT2.tcl\r\n.end\r\n' > control.lvs
run "a setup file that is not there" lvs control.lvs inv.cir test.lay
expect_status 2
expect_line "^lvs: netgen's setup file KIT2.tcl named in control.lvs not found$"

# A kit's deck (tests/kit/lvs, lower-case classes of its own, bare R cards in the schematic) run
# once for steps 3 and 4: netgen compares the extraction of that run, and an extraction changed
# since is not taken for it: lvs runs the deck afresh and netgen compares its extraction.
printf '# %%include %s/demo.lvs\r\n' "$tools/tests/kit/lvs" > KITLVS.rul
printf '.deck KITLVS\r\n.netgen\r\n.end\r\n' > control.lvs
printf '* run file\r\n.ext 711XX.ext\r\n.end\r\n' > test.lay
cp divider.net 711XX.NET
run "NLE with the kit's deck" NLE KITLVS 711XX 711XX
expect_line "^NLE: compared with the schematic as well; lvs shows the verdict of this run$"
run "lvs on the kept run" lvs control.lvs 711XX.NET test.lay
expect_status 0
expect_line "^lvs: the verdict of the run of step 3 \(NLE\), inputs unchanged$"
expect_line "^lvs: netgen's comparison: MATCH$"
expect_line "^lvs: netgen agrees$"
sed -i 's/^\(R\$1 .*\) 1000 /\1 1500 /' 711XX.ext
run "lvs on a kept run whose extraction changed" lvs control.lvs 711XX.NET test.lay
expect_status 0
expect_no_line "inputs unchanged"
expect_line "^  compared with the schematic +[0-9.]+ s$"
expect_line "^lvs: netgen agrees$"

# A netgen that ends with status 0 and writes no report, and no netgen at all.
printf '* run file\r\n.ext inv.ext\r\n.end\r\n' > test.lay
printf '.sch inv.cir\r\n.subckt sky130_fd_sc_hd__inv_1\r\n.netgen\r\n.end\r\n' > control.lvs
mkdir "$scratch/fake" "$scratch/bare"
printf '#!/bin/sh\nexit 0\n' > "$scratch/fake/netgen-lvs"
chmod +x "$scratch/fake/netgen-lvs"
run "a netgen that writes nothing" env PATH="$scratch/fake:$PATH" lvs control.lvs inv.cir test.lay
expect_status 2
expect_line "^lvs: the second comparison, by netgen, did not run: netgen wrote no report"
expect_no_line "^lvs: (MATCH|MISMATCH|DISAGREE)"
for program in sh ruby klayout dirname readlink mktemp env true grep rm kill sleep; do
  ln -s "$(command -v "$program")" "$scratch/bare/$program"
done
run "no netgen" env PATH="$tools/bin:$scratch/bare" lvs control.lvs inv.cir test.lay
expect_status 2
expect_line "^lvs: control.lvs asks for a second comparison by netgen, which is not installed \(Debian package netgen-lvs\)$"

finish
