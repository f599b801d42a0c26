#!/bin/sh
# Verdicts that say what differs, with an LVS deck in a kit's shape (tests/kit/mos: lower-case
# device classes, parts joined by include lines, option globals) on MOS cells (makemos.rb): a
# tolerance of control.lvs on a kit's class, a transistor whose only difference is a parameter,
# a hierarchical cell whose pins are not connected at the top, names that are not ASCII; the
# built-in comparison's values that differ; and the same verdict kept from step 3.
# Usage: verdicts.sh TOOLS_DIR
tools=$(readlink -f "$1")
. "$tools/tests/lib.sh"

project=$(new_project)
cd "$project" || exit 1
klayout -b -r "$tools/tests/makemos.rb" -rd "dir=$project" > "$scratch/makemos" 2>&1 ||
  { cat "$scratch/makemos" >&2; exit 1; }
printf '# the kit'"'"'s LVS deck\r\n# %%include %s/tests/kit/mos/kitmos.lvs\r\n' "$tools" > KITMOS.rul

# schematic NAME CARD...: a simulator's netlist of the cards, wrapped by korax1 as NAME.NET.
schematic() {
  name=$1
  shift
  {
    printf '%s\r\n* a cell of the kit\r\n* korax1 puts the model include and .SUBCKT SS here\r\n' "$name"
    printf '%s\r\n' "$@" .END
  } > "$scratch/$name.sim"
  wrap "$scratch/$name.sim" LVSMOD.21 > "$name.NET"
}
schematic NFET "M1 D G S B nfet_03v3 W=0.4U L=0.28U"
schematic NFETU "M1 DÄÖ Gµ S B nfet_03v3 W=0.36U L=0.28U"
schematic INV "MN Y A VGND VNB nfet_03v3 W=0.75U L=0.28U" "MP Y A VPWR VPB pfet_03v3 W=1U L=0.28U"
# The chain's cells are the schematic's own subcircuits: control.lvs names it with .sch.
printf '%s\r\n' "* two inverters in a chain" ".SUBCKT INV_1 A Y VGND VNB VPB VPWR" \
  "MN Y A VGND VNB nfet_03v3 W=0.65U L=0.28U" "MP Y A VPWR VPB pfet_03v3 W=1U L=0.28U" ".ENDS" \
  ".SUBCKT SS" "X1 IN MID VGND VNB VPB VPWR INV_1" "X2 MID OUT VGND VNB VPB VPWR INV_1" ".ENDS" ".END" > chain.cir

# lvs_case DESCRIPTION CELL CONTROL-LINES STATUS PATTERN...: lvs with the kit's deck on the cell,
# control.lvs holding the lines (each ended by \r\n); each pattern matches a line of the
# screen, or with a leading ! none does.
lvs_case() {
  what=$1 cell=$2 control=$3 expected=$4
  shift 4
  printf ".deck KITMOS\r\n$control" > control.lvs
  printf '* run file\r\n.ext %s.ext\r\n.end\r\n' "$cell" > "$cell.lay"
  run "lvs, $what" lvs control.lvs "$cell.net" "$cell.lay"
  expect_status "$expected"
  for pattern do
    case $pattern in
      !*) expect_no_line "${pattern#!}" ;;
      *) expect_line "$pattern" ;;
    esac
  done
}

values_differ='^           = M1 \(NFET_03V3 L=0\.28 W=0\.4\)  values differ$'
w_differs='^             W: 0\.36 in the layout, 0\.4 in the schematic$'
lvs_case "a tolerance on the kit's lower-case class, W within it" NFET '.tol nfet_03v3 W 20%%\r\n' 0 \
  "^lvs: tolerance NFET_03V3 W 20%, in place of the deck's own for the class$" \
  '^  device   M\$1 \(nfet_03v3 L=0\.28 W=0\.36\) = M1 \(NFET_03V3 L=0\.28 W=0\.4\)  match$' \
  '^lvs: MATCH - the layout NFET is the schematic SS \(4 of 4 nets and 1 of 1 devices match\)$'
lvs_case "a tolerance on the kit's lower-case class, W beyond it" NFET '.tol nfet_03v3 W 5%%\r\n' 1 \
  "$values_differ" "$w_differs" '!no partner  *$' '!^  device   -' \
  '^lvs: MISMATCH - the layout NFET differs from the schematic SS \(0 of 4 nets and 0 of 1 devices match\)$'
lvs_case "the kit's own tolerance, W beyond it" NFET '' 1 "$values_differ" "$w_differs"
lvs_case "an inverter, one W changed" INV '' 1 \
  '^  device   M\$1 \(nfet_03v3 L=0\.28 W=0\.65\)$' '^           = MN \(NFET_03V3 L=0\.28 W=0\.75\)  values differ$' \
  '^             W: 0\.65 in the layout, 0\.75 in the schematic$' '!^  device .*no partner$' '!^           = -  no partner$' \
  '^lvs: MISMATCH - the layout INV differs from the schematic SS \(2 of 6 nets and 1 of 2 devices match\)$'
# Columns counted in characters: the names' blanks make up for what their bytes add.
lvs_case "names that are not ASCII" NFETU '' 0 \
  '^  net      DÄÖ {27}= DÄÖ {27}match$' '^  net      Gµ {28}= Gµ {28}match$' '^  net      S {29}= S {29}match$'
lvs_case "a chain of two cells, pins not connected at the top" CHAIN '.sch chain.cir\r\n' 1 \
  '^circuit CHAIN = SS: not compared \(a circuit inside does not match\)$' \
  '^           Circuits CHAIN and SS could not be compared because the following$' \
  '^circuit inv_1 = INV_1: MISMATCH$' \
  '^           No equivalent pin VPB from reference netlist found in netlist\.$' \
  '^  pin      - += VPB +no partner$' '^  pin      - += VPWR +no partner$' '^  pin      VGND += VGND +match$' \
  '^lvs: MISMATCH - the layout CHAIN differs from the schematic SS \(6 of 6 nets, 2 of 2 devices and 3 of 6 pins match\)$'
# The page has the same rows and reasons.
grep -q '<td>pin</td><td>-</td><td>VPB</td><td>no partner</td>' CHAIN.html ||
  fail "CHAIN.html has no row of the pin VPB without a partner"
grep -q '<p>No equivalent pin VPB from reference netlist found in netlist.</p>' CHAIN.html ||
  fail "CHAIN.html does not say why inv_1 differs"
grep -q 'its pins do: VNB, VPB and VPWR of inv_1 (no partner in the layout)' CHAIN.html ||
  fail "CHAIN.html's picture does not say that the pins differ"

# The built-in comparison names the parameter and both values, too.
NLE 700NLE 711XX 711XX > "$scratch/nle" 2>&1 || fail "NLE on the demo layout: $(cat "$scratch/nle")"
printf '* run file\r\n.ext 711XX.ext\r\n.end\r\n' > test.lay
wrap sim/711xx.net LVSMOD.21 | sed 's/^R2 MID 0 1K/R2 MID 0 1.5K/' > 711XX.NET
cp "$tools/sample/control.lvs" control.lvs
run "lvs built in, R2 changed" lvs control.lvs 711XX.net test.lay
expect_status 1
expect_line '^  device   R\$[12] \(RES R=1000\) += R2 \(RES R=1500\)  values differ$'
expect_line '^             R: 1000 in the layout, 1500 in the schematic$'
grep -q '<td>values differ</td><td>R: 1000 in the layout, 1500 in the schematic</td>' 711XX.html ||
  fail "711XX.html does not name the value that differs"

# The verdict kept from step 3 is the fresh one, reasons and all.
printf '.deck KITMOS\r\n.tol nfet_03v3 W 5%%\r\n' > control.lvs
run "NLE with the kit's deck on NFET" NLE KITMOS NFET NFET
expect_line "^NLE: compared with the schematic as well; lvs shows the verdict of this run$"
run "lvs after NLE" lvs control.lvs NFET.net NFET.lay
expect_status 1
expect_line "^lvs: the verdict of the run of step 3 \(NLE\), inputs unchanged$"
kept=$(printf '%s\n' "$out" | grep -Ev '^(  .* [0-9.]+ s|lvs: the verdict of the run .*)$')
rm NFET.ext.kept
run "lvs afresh after NLE" lvs control.lvs NFET.net NFET.lay
expect_line "$w_differs"
fresh=$(printf '%s\n' "$out" | grep -Ev '^(  .* [0-9.]+ s|lvs: the verdict of the run .*)$')
[ "$kept" = "$fresh" ] || fail "the kept verdict differs from a fresh one:
$kept
--- fresh:
$fresh"

finish
