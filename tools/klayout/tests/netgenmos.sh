#!/bin/sh
# The second comparison, by netgen, on MOS cells drawn as a kit's cells are (makemos.rb) and
# extracted by NLE with a kit-shaped deck (tests/kit/mos: lower-case device classes, parts joined
# by include lines): netgen is given the extraction as KLayout writes it (title and comment
# lines, the layout's name and digest, devices named M$1, L W AS AD PS PD in SPICE units, the top
# cell's pins), and a kit's netlist of the cell as korax1 wraps it (the cell's subcircuit inside
# SS, lower-case parameters of the kit's own beside W and L, continuation lines, CR LF). Each
# change of the table goes through KLayout's built-in comparison of NLE's extraction and through
# the kit's deck run by lvs, netgen's comparison beside either; the verdicts expected are written
# in the table.
# Usage: netgenmos.sh TOOLS_DIR
tools=$(readlink -f "$1")
# shellcheck source=lib.sh
. "$tools/tests/lib.sh"

require_netgen
project=$(new_project)
cd "$project" || exit 1
klayout -b -r "$tools/tests/makemos.rb" -rd "dir=$project" > "$scratch/makemos" 2>&1 ||
  { cat "$scratch/makemos" >&2; exit 1; }
printf '# the kit'"'"'s LVS deck\r\n# %%include %s/tests/kit/mos/kitmos.lvs\r\n' "$tools" > KITMOS.rul

# The kit's netlists of the cells, as korax1 reads them from sim/ (a title line, two comment
# lines, then the netlist as the kit ships it); area and perimeter estimates of the kit's own,
# which neither comparison compares.
printf '%s\r\n' "* inv - the kit's netlist of the inverter" "* sky130-like: an nfet and a pfet, six nets" \
  "* the cell's own subcircuit, lvs compares it" ".subckt inv A Y VGND VNB VPB VPWR" \
  "MN Y A VGND VNB nfet_03v3 m=1 w=0.65u l=0.28u nf=1 ad=0.3p as=0.3p" "+ pd=2.2u ps=2.2u" \
  "MP Y A VPWR VPB pfet_03v3 m=1 w=1u l=0.28u nf=1 ad=0.45p as=0.45p" "+ pd=2.9u ps=2.9u" \
  ".ends inv" ".END" > "$scratch/INV.sim"
printf '%s\r\n' "* nfet - the kit's netlist of the transistor" "* gf180-shaped: one nfet_03v3, its substrate by a tap" \
  "* the cell's own subcircuit, lvs compares it" ".subckt nfet D G S B" \
  "M1 D G S B nfet_03v3 w=0.36u l=0.28u nf=1 ad=0.16p as=0.16p pd=1.6u ps=1.6u m=1" \
  ".ends nfet" ".END" > "$scratch/NFET.sim"

# control CELL MODE TOLERANCE: control.lvs for the cell with the nfet's W tolerance, compared by
# KLayout's built-in comparison of NLE's extraction (builtin) or by the kit's deck (deck), with
# the second comparison.
control() {
  printf '.subckt %s\r\n.tol nfet_03v3 W %s\r\n' "$(echo "$1" | tr '[:upper:]' '[:lower:]')" "$3" > control.lvs
  [ "$2" = builtin ] || printf '.deck KITMOS\r\n' >> control.lvs
  printf '.netgen\r\n.end\r\n' >> control.lvs
}

# NLE with the kit's deck once for each cell, as KORAX3 runs it in a kit's project: with the
# deck named in control.lvs and the cell's netlist at hand, it keeps the comparison for lvs.
for cell in INV NFET; do
  wrap "$scratch/$cell.sim" LVSMOD.21 > "$cell.NET"
  printf '* run file\r\n.ext %s.ext\r\n.end\r\n' "$cell" > "$cell.lay"
  control "$cell" deck 10%
  run "NLE with the kit's deck on $cell" NLE KITMOS "$cell" "$cell"
  expect_status 0
  expect_line "^NLE: compared with the schematic as well; lvs shows the verdict of this run$"
done

# cell | what changes in the kit's netlist | the change (a sed script) | the nfet's W tolerance |
# KLayout | netgen | status | lines of netgen's differences, apart by ";" (devices named as in
# the netlists, a parameter by its name whatever its letter case on either side, in KLayout's
# unit)
# KLayout's comparison merges no parallel devices of the schematic, nor does netgen's: two nfets
# whose Ws add up to the layout's one nfet are two devices against one for both.
# KLayout's comparison pairs nets by their place in the circuit alone: two top pins swapped (the
# inverter's input and output, the transistor's drain and gate, all of its nets pins) match
# there; netgen's pins are compared by name, and the two disagree.
while IFS='|' read -r cell changed change tolerance klayout netgen code rows; do
  sed "$change" "$scratch/$cell.sim" > "$scratch/changed.sim"
  [ -z "$change" ] || ! cmp -s "$scratch/changed.sim" "$scratch/$cell.sim" ||
    fail "$cell, $changed: the change '$change' changes nothing"
  wrap "$scratch/changed.sim" LVSMOD.21 > "$cell.NET"
  for mode in builtin deck; do
    control "$cell" "$mode" "$tolerance"
    run "$cell, $changed, .tol $tolerance, by the $mode comparison" lvs control.lvs "$cell.NET" "$cell.lay"
    expect_status "$code"
    expect_line "^lvs: KLayout's comparison: $klayout "
    expect_line "^lvs: netgen's comparison: $netgen$"
    if [ "$klayout" = "$netgen" ]; then
      expect_line "^lvs: $klayout - the layout $cell "
      expect_line "^lvs: netgen agrees$"
    else
      expect_line "^lvs: DISAGREE - the two comparisons disagree: KLayout's says $klayout, netgen's says $netgen; "
    fi
    while IFS= read -r row; do
      [ -z "$row" ] || expect_line "^ {6}$row$"
    done <<ROWS
$(printf '%s\n' "$rows" | tr ';' '\n')
ROWS
  done
done <<'CASES'
INV|nothing||10%|MATCH|MATCH|0|
INV|the nfet's W beyond the .tol|s/^\(MN .*\) w=0.65u/\1 w=0.75u/|10%|MISMATCH|MISMATCH|1|device   M\$1 = MN  values differ;           W: 0\.65 in the layout, 0\.75 in the schematic
INV|the nfet's W within the .tol|s/^\(MN .*\) w=0.65u/\1 w=0.68u/|10%|MATCH|MATCH|0|
INV|the nfet's W beyond an absolute .tol|s/^\(MN .*\) w=0.65u/\1 w=0.75u/|0.05|MISMATCH|MISMATCH|1|
INV|the nfet's W within an absolute .tol|s/^\(MN .*\) w=0.65u/\1 w=0.68u/|0.05|MATCH|MATCH|0|
INV|the nfet's gate and drain swapped|s/^MN Y A /MN A Y /|10%|MISMATCH|MISMATCH|1|
INV|the pfet removed|/^MP /,/^+/d|10%|MISMATCH|MISMATCH|1|device   M\$2 += - +no partner
INV|a parallel nfet of another W|s/^MN Y A VGND VNB nfet_03v3 m=1 w=0.65u\(.*\)$/MN2 Y A VGND VNB nfet_03v3 m=1 w=0.42u\1\n&/|10%|MISMATCH|MISMATCH|1|
INV|two parallel nfets whose Ws add up to the layout's|s/^MN Y A VGND VNB nfet_03v3 m=1 w=0.65u\(.*\)$/MN2 Y A VGND VNB nfet_03v3 m=1 w=0.25u\1\nMN Y A VGND VNB nfet_03v3 m=1 w=0.4u\1/|10%|MISMATCH|MISMATCH|1|device   - += MN2 +no partner
INV|the top pins A and Y swapped|s/^\(M[NP]\) Y A /\1 A Y /|10%|MATCH|MISMATCH|1|pin      Y = A  MISMATCH
INV|the top pins in another order|s/^\.subckt inv A Y /.subckt inv Y A /|10%|MATCH|MATCH|0|
NFET|nothing||10%|MATCH|MATCH|0|
NFET|W beyond the .tol|s/w=0.36u/w=0.42u/|10%|MISMATCH|MISMATCH|1|device   M\$1 = M1  values differ
NFET|W within the .tol|s/w=0.36u/w=0.38u/|10%|MATCH|MATCH|0|
NFET|source and drain swapped|s/^M1 D G S /M1 S G D /|10%|MATCH|MATCH|0|
NFET|the nfet removed|/^M1 /d|10%|MISMATCH|MISMATCH|1|
NFET|a parallel nfet of another W|s/^M1 \(.*\) w=0.36u\(.*\)$/&\nM2 \1 w=0.22u\2/|10%|MISMATCH|MISMATCH|1|
NFET|the top pins D and G swapped|s/^M1 D G /M1 G D /|10%|MATCH|MISMATCH|1|pin      G = D  MISMATCH
CASES

finish
