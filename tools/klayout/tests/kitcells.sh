#!/bin/sh
# A kit's cells and decks as the adapters meet them: a layout with a second top cell (a leftover
# test structure) named by the batch line or by the project deck's $topcell, include paths with
# KLayout's $(...) interpolation, decks that load each other, layout and report names that begin
# with "-" in the printed viewer lines, and the log's first line, which runs the kit's deck by
# hand to the same result.
# Usage: kitcells.sh TOOLS_DIR
# shellcheck disable=SC2016 # the decks' own globals and KLayout's interpolations, as text
tools=$(readlink -f "$1")
# shellcheck source=lib.sh
. "$tools/tests/lib.sh"

project=$(new_project)
cd "$project" || exit 1
kit=$tools/examples
deck_tree=$tools/tests/kit/lvs

cells() { klayout -b -r "$tools/tests/cells.rb" "$@" || fail "cells.rb $*"; }
report_of() { klayout -b -r "$tools/tests/reportcheck.rb" -rd report="$1" 2>&1; }
lvsdb_of() { klayout -b -r "$tools/tests/lvsdbcheck.rb" -rd lvsdb="$1" 2>&1; }
load_deck() { printf '%s\r\nload "%s"\r\n' "$2" "$3" > "$1"; }

# A kit's cell with a test structure beside it: demo_res.gds holds the top cells demo_res and
# leftover_test, twotop.gds the same under a name of neither.
cells -rd src=711xxbad.gds -rd dst=demo_res.gds -rd top=demo_res -rd extra=leftover_test
cp demo_res.gds twotop.gds
cp "$kit/kitdrc.drc" KIT.rul
load_deck TOP.rul '$topcell = "demo_res"' "$kit/kitdrc.drc"
klayout -b -r "$kit/kitdrc.drc" -rd input=demo_res.gds -rd topcell=demo_res -rd report=byhand.lyrdb > /dev/null 2>&1
by_hand=$(report_of byhand.lyrdb)
printf '%s\n' "$by_hand" | grep -q '^top cell demo_res, 2 items$' || fail "the kit's deck by hand: $by_hand"
refusal="the layout twotop.gds has 2 top cells \(demo_res, leftover_test\) and none of them is named: name the layout file as the cell to check, or set \\\$topcell = \"CELL\" in the project deck"
# rules layout status: the cell named as the layout or by the deck is checked, as by hand.
while read -r rules layout expected; do
  run "DRCAA $rules on $layout" DRCAA "$rules" "$layout" err
  expect_status "$expected"
  if [ "$expected" -eq 0 ]; then
    expect_line "^DRCAA: 2 errors in total, written to err.lyrdb$"
    [ "$(report_of err.lyrdb)" = "$by_hand" ] || fail "$what: not the report of the kit's deck by hand: $(report_of err.lyrdb)"
  else
    expect_line "^DRCAA: $refusal( \(KLayout's log: err.lyrdb.log\))?$"
  fi
done <<EOF
KIT DEMO_RES 0
TOP TWOTOP 0
KIT TWOTOP 2
700DRC TWOTOP 2
EOF

# The extraction and the comparison of the cell named as the layout, with the kit's LVS deck.
cells -rd src=711xx.gds -rd dst=demo_div.gds -rd top=demo_div -rd extra=leftover_test
load_deck KITLVS.rul '' "$deck_tree/demo.lvs"
printf '.deck KITLVS\r\n' > control.lvs
printf '.ext DEMO_DIV.ext\r\n.end\r\n' > test.lay
run "NLE on a layout of two top cells" NLE KITLVS DEMO_DIV DEMO_DIV
expect_status 0
expect_line "^  circuit demo_div: 2 devices, 3 nets$"
rm -f DEMO_DIV.ext.kept
wrap sim/711xx.net LVSMOD.21 > DEMO_DIV.NET
run "lvs on a layout of two top cells" lvs control.lvs DEMO_DIV.net test.lay
expect_status 0
expect_line "^lvs: MATCH - the layout demo_div is the schematic SS "

# An include path interpolated as KLayout does it: an expression that holds parentheses, or a
# quoted string with a parenthesis of its own.
mkdir -p corner/tt "corner/ss)"
cp "$kit/kitdrc.drc" corner/tt/corner.drc
cp "$kit/kitdrc.drc" "corner/ss)/corner.drc"
KIT_CORNER=$project/corner/tt
export KIT_CORNER
for include in '$(env("KIT_CORNER"))/corner.drc' '$(env("KIT_CORNER") + "")/corner.drc' \
  '$("corner/ss)")/corner.drc'; do
  printf '# %%include %s\r\n' "$include" > CORNER.rul
  run "DRCAA with # %include $include" DRCAA CORNER 711XXBAD err
  expect_status 0
  expect_line "^DRCAA: 2 errors in total, written to err.lyrdb$"
done

# Decks that load each other would load without end: one line names the load that closes it.
load_deck SELF.rul '# the project deck' SELF.rul
load_deck PING.rul '$beol = "false"' PONG.rul
load_deck PONG.rul '# the kit deck' PING.rul
for loop in "SELF SELF.rul line 2 loads SELF.rul" "PING PONG.rul line 2 loads PING.rul"; do
  rules=${loop%% *}
  run "DRCAA with $rules.rul" DRCAA "$rules" 711XXBAD err
  expect_status 2
  expect_line "^DRCAA: ${loop#* }, which loads it again( \(KLayout's log: err.lyrdb.log\))?$"
done

# Names that begin with "-": the printed viewer line, pasted into a shell, hands the viewer the
# files as files (a klayout of the test's own lists its words).
mkdir stub
printf '#!/bin/sh\nfor word do printf "%%s\\n" "$word"; done\n' > stub/klayout
chmod +x stub/klayout
cp 711xxbad.gds ./-x.gds
# pasted LINE: the words that the line hands klayout are its options and files that exist.
pasted() {
  words=$(PATH="$project/stub:$PATH" sh -c "$1") || fail "$what: the line does not run: $1"
  printf '%s\n' "$words" | while IFS= read -r word; do
    case $word in
      -m | -mn) ;;
      -*) echo "FAIL: $what: klayout is given $word, which it takes for an option: $1" >&2 ;;
      *) [ -f "$word" ] || echo "FAIL: $what: klayout is given $word, which is no file: $1" >&2 ;;
    esac
  done > "$scratch/pasted" 2>&1
  [ ! -s "$scratch/pasted" ] || fail "$(cat "$scratch/pasted")"
}
run "DRCAA on -x, report -e" DRCAA KIT -x -e
expect_status 0
expect_line "^DRCAA: to see them: klayout \./-x\.gds -m \./-e\.lyrdb$"
pasted "$(printf '%s\n' "$out" | sed -n 's/^DRCAA: to see them: //p')"
cp 711xx.gds ./-y.gds
printf '.ext -y.ext\r\n.end\r\n' > test.lay
wrap sim/711xx.net LVSMOD.21 > ./-y.net
run "lvs on -y" lvs control.lvs -y.net test.lay
expect_status 0
expect_line "^lvs: to see it over the layout: klayout \./-y\.gds -mn \./-y\.lvsdb  \(the netlist browser\)$"
pasted "$(printf '%s\n' "$out" | sed -n 's/^lvs: to see it over the layout: \(.*\)  (the netlist browser)$/\1/p')"

# The log's first line runs the kit's deck by hand, with the globals the adapter gave it and the
# switches of the project deck, to the same report.
load_deck FEOL.rul '$beol = "false"' "$kit/kitdrc.drc"
run "DRCAA with a project deck's switch" DRCAA FEOL 711XXBAD err
expect_status 0
hand=$(head -n 1 err.lyrdb.log)
printf '%s\n' "$hand" | grep -Eqx "klayout -b -r $kit/kitdrc\.drc -rd input=711xxbad\.gds -rd report=err\.lyrdb -rd thr=[0-9]+ -rd beol=false" ||
  fail "the DRC log starts with: $hand"
adapter=$(report_of err.lyrdb)
sh -c "$hand" > /dev/null 2>&1 || fail "the DRC line by hand failed: $hand"
[ "$(report_of err.lyrdb)" = "$adapter" ] || fail "the DRC line by hand reports $(report_of err.lyrdb), the adapter $adapter"
run "DRCAA with the adapters' own deck" DRCAA 700DRC 711XXBAD err
[ ! -s err.lyrdb.log ] || ! grep -q '^klayout ' err.lyrdb.log || fail "a deck for the adapters got a line to run by hand"

# The same for lvs and NLE with a kit's netlist of the cell, as korax-kit makes the project: the
# verdict, its status and the counts by hand are those of the adapter.
printf '* the demo kit netlist of 711XX\n*\n*\n.SUBCKT 711XX IN MID\nR1 IN MID 1K\nR2 MID 0 1K\n.ENDS\n' > "$scratch/cell.spice"
printf '.subckt 711XX\r\n.deck KITLVS\r\n' > control.lvs
printf '.ext 711XX.ext\r\n.end\r\n' > test.lay
for case in "1K 0 MATCH" "1.5K 1 MISMATCH"; do
  # shellcheck disable=SC2086 # the case's words
  set -- $case
  sed "s/^R2 MID 0 1K/R2 MID 0 $1/" "$scratch/cell.spice" > "$scratch/this.spice"
  wrap "$scratch/this.spice" LVSMOD.21 > 711XX.NET
  rm -f 711XX.ext.kept
  run "lvs with R2 $1" lvs control.lvs 711XX.net test.lay
  expect_status "$2"
  expect_line "^lvs: $3 - "
  hand=$(head -n 1 711XX.lvsdb.log)
  printf '%s\n' "$hand" | grep -Eqx "klayout -b -r $deck_tree/demo\.lvs -rd input=711xx\.gds -rd schematic=711XX\.NET -rd report=711XX\.lvsdb -rd topcell=711XX -rd thr=[0-9]+" ||
    fail "$what: the log starts with: $hand"
  adapter=$(lvsdb_of 711XX.lvsdb)
  sh -c "$hand" > /dev/null 2>&1
  [ $? -eq "$2" ] || fail "$what: the line by hand ended with another status: $hand"
  [ "$(lvsdb_of 711XX.lvsdb)" = "$adapter" ] || fail "$what: by hand $(lvsdb_of 711XX.lvsdb), the adapter $adapter"
done
wrap "$scratch/cell.spice" LVSMOD.21 > 711XX.NET
run "NLE with the kit's deck" NLE KITLVS 711XX 711XX
expect_status 0
expect_line "^  circuit 711XX: 2 devices, 3 nets$"
hand=$(head -n 1 711XX.ext.log)
printf '%s\n' "$hand" | grep -Eqx "klayout -b -r $deck_tree/demo\.lvs -rd input=711xx\.gds -rd schematic=711XX\.NET -rd report=711XX\.lvsdb -rd topcell=711XX -rd thr=[0-9]+" ||
  fail "$what: the log starts with: $hand"
rm -f 711XX_extracted.cir
sh -c "$hand" > /dev/null 2>&1 || fail "$what: the line by hand failed: $hand"
[ "$(grep -c '^R' 711XX_extracted.cir 2>/dev/null)" = 2 ] || fail "$what: by hand the extraction holds no 2 devices"
rm 711XX.NET
run "NLE with the kit's deck, no schematic yet" NLE KITLVS 711XX 711XX
expect_status 0
! grep -q '^klayout ' 711XX.ext.log || fail "$what: extracting alone, the log has a line by hand: $(head -n 1 711XX.ext.log)"

finish
