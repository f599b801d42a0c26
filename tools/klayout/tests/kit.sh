#!/bin/sh
# Decks written the way process kits write theirs for klayout -b -r (examples/kitdrc.drc and
# examples/kitlvs.lvs), run through the adapters: as NAME.rul themselves, and loaded by a
# project deck of a few lines that sets their option globals. The LVS deck extracts and
# compares in one script; lvs pairs the layout with the schematic's subcircuit for it, NLE only
# extracts with it. The deck's log goes to a file, the screen shows a line per rule or stage.
# Usage: kit.sh TOOLS_DIR
tools=$(readlink -f "$1")
. "$tools/tests/lib.sh"

project=$(new_project)
cd "$project" || exit 1
kit=$tools/examples

# The kit's DRC deck as it is, copied into the project under a deck name.
cp "$kit/kitdrc.drc" KIT.rul
run "the kit DRC deck as KIT.rul" DRCAA KIT 711XXBAD err
expect_status 0
for rule in PO.W.1 PO.S.1 CO.P.1 M1.W.1 M1.S.1; do
  expect_line "^  $rule checked +[0-9.]+ s$"
done
expect_line "^  PO.W.1 +1  PO.W.1 : poly width < 0.8 um$"
expect_line "^  M1.S.1 +1  M1.S.1 : metal1 space < 0.5 um$"
expect_line "^DRCAA: 2 errors in total, written to err.lyrdb$"
expect_no_line "front end rules"
grep -q '^demo kit: front end on, back end on$' err.lyrdb.log || fail "the deck's log is not in err.lyrdb.log"
run "the kit's report" klayout -b -r "$tools/tests/reportcheck.rb" -rd report=err.lyrdb
expect_line "^top cell 711XXBAD, 2 items$"

# A project deck of a few lines: its switches set, the kit's deck loaded from the kit's place.
# shellcheck disable=SC2016 # the deck's own global
printf '# the kit without its back-end rules\r\n$beol = "false"\r\nload "%s/kitdrc.drc"\r\n' "$kit" > FEOL.rul
run "a project deck loading the kit's" DRCAA FEOL 711XXBAD err
expect_status 0
expect_line "^DRCAA: rules FEOL \(FEOL.rul\) on layout 711XXBAD \(711xxbad.gds\)$"
expect_line "^DRCAA: 1 error in total, written to err.lyrdb$"
expect_no_line "M1\.S\.1"
grep -q '^demo kit: front end on, back end off$' err.lyrdb.log || fail "FEOL.rul did not switch the back end off"

# The kit's LVS deck named in control.lvs: the schematic is the batch line's second word, the
# layout the run file's.
wrap sim/711xx.net LVSMOD.21 > 711XX.NET
printf '* run file\r\n.ext 711XX.ext\r\n.end\r\n' > test.lay
printf 'load "%s/kitlvs.lvs"\r\n' "$kit" > KITLVS.rul
printf '.deck KITLVS\r\n' > control.lvs
run "lvs with the kit's deck" lvs control.lvs 711XX.net test.lay
expect_status 0
expect_line "^lvs: layout 711xx.gds against schematic 711XX.NET, subcircuit SS, with the LVS deck KITLVS.rul$"
for stage in "devices RES extracted" "nets connected" "circuits aligned" "compared with the schematic"; do
  expect_line "^  $stage +[0-9.]+ s$"
done
expect_line "^lvs: MATCH - the layout 711XX is the schematic SS \(3 of 3 nets and 2 of 2 devices match\)$"
expect_line "^lvs: to see it over the layout: klayout 711xx.gds -mn 711XX.lvsdb  \(the netlist browser\)$"
grep -q '^demo kit: devices$' 711XX.lvsdb.log || fail "the LVS deck's log is not in 711XX.lvsdb.log"
run "the kit's results database" klayout -b -r "$tools/tests/lvsdbcheck.rb" -rd lvsdb=711XX.lvsdb
expect_line "^layout 711XX with shapes, compared with SS: 3 of 3 nets match$"

sed 's/^R2 MID 0 1K/R2 MID 0 1.5K/' 711XX.NET > 711XX.new && mv 711XX.new 711XX.NET
run "lvs with the kit's deck, R2 changed" lvs control.lvs 711XX.net test.lay
expect_status 1
expect_line "^  device +R\\\$[12] \(RES R=1000\) += R2 \(RES R=1500\) +values differ$"
expect_line "^lvs: MISMATCH - the layout 711XX differs from the schematic SS \(1 of 3 nets and 1 of 2 devices match\)$"
expect_line "^lvs: KLayout's log: 711XX.lvsdb.log$"

# NLE with the same deck extracts only: no schematic is needed, nothing is compared.
mv 711XX.NET "$scratch/schematic"
run "NLE with the kit's LVS deck" NLE KITLVS 711XX 711XX
expect_status 0
expect_line "^  circuit 711XX: 2 devices, 3 nets$"
expect_line "^NLE: netlist written to 711XX.ext$"
expect_no_line "compared"

finish
