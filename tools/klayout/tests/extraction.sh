#!/bin/sh
# The extraction that NLE writes is what lvs reads: a cell whose name the SPICE format cannot
# hold is refused with one line, never reported as written; and with a kit's deck that makes
# the top circuit's pins as it simplifies the netlist after aligning it, the extraction of a
# kept run keeps those pins, as the deck's own extraction has them.
# Usage: extraction.sh TOOLS_DIR
tools=$(readlink -f "$1")
. "$tools/tests/lib.sh"

project=$(new_project)
cd "$project" || exit 1
wrap sim/711xx.net LVSMOD.21 > 711XX.NET
printf '* run file\r\n.ext ODD.ext\r\n.end\r\n' > test.lay

# The demo layout with its top cell renamed.
cat > "$scratch/rename.rb" <<'RUBY'
layout = RBA::Layout.new
layout.read($in)
layout.top_cell.name = $name
layout.write($out)
RUBY
renamed() {
  klayout -b -r "$scratch/rename.rb" -rd in=711xx.gds -rd out=odd.gds -rd "name=$1" ||
    fail "cannot make a layout with the top cell $1"
}

# cell name | NLE's status | its line | the circuit that lvs then compares
while IFS='|' read -r cell code line circuit; do
  renamed "$cell"
  rm -f ODD.ext
  run "NLE on a top cell $cell" NLE 700NLE ODD ODD
  expect_status "$code"
  expect_line "$line"
  if [ "$code" -eq 0 ]; then
    run "lvs on the extraction of the cell $cell" lvs control.lvs 711XX.NET test.lay
    expect_status 0
    expect_line "^lvs: MATCH - the layout $circuit is the schematic SS \(3 of 3 nets and 2 of 2 devices match\)$"
  else
    expect_no_line "netlist written"
    [ ! -e ODD.ext ] || fail "$what: ODD.ext is there after the refusal"
  fi
done <<'CASES'
a=b|2|^NLE: the layout's cell a=b cannot be named in a SPICE netlist \("="\ in its name\); rename the cell in the layout( \(KLayout's log: ODD.ext.log\))?$|
res(2)|2|^NLE: the layout's cell res\(2\) cannot be named in a SPICE netlist \("\("\ in its name\); rename the cell in the layout( \(KLayout's log: ODD.ext.log\))?$|
two words|0|^  circuit two\$words: 2 devices, 3 nets$|two\$words
res_2.x|0|^NLE: netlist written to ODD.ext$|res_2.x
CASES

# A kit-shaped deck (tests/kit/lvs) that aligns before it simplifies, as kits do: the top
# circuit's pins come with the simplification, after NLE takes the extraction of a kept run.
deck_tree=$tools/tests/kit/lvs
sed -e "s|^# %include rule_decks/|# %include $deck_tree/rule_decks/|" -e '/^netlist.simplify$/d' \
  -e 's/^align$/align\nnetlist.simplify/' "$deck_tree/demo.lvs" > KITLATE.rul
grep -q '^align$' KITLATE.rul || fail "the kit's deck has no align line to put the simplification behind"
printf '* run file\r\n.ext 711XX.ext\r\n.end\r\n' > test.lay
printf '.deck KITLATE\r\n' > control.lvs
run "NLE with a deck that makes the pins after it aligns" NLE KITLATE 711XX 711XX
expect_status 0
expect_line "^NLE: compared with the schematic as well; lvs shows the verdict of this run$"
pins=$(sed -n 's/\r$//; s/^\.SUBCKT 711XX //p' 711XX.ext | tr ' ' '\n' | sort | tr '\n' ' ')
[ "$pins" = "0 IN MID " ] || fail "$what: the top circuit's pins in 711XX.ext are '$pins', expected 0 IN MID"
run "lvs on the kept run" lvs control.lvs 711XX.NET test.lay
expect_status 0
expect_line "^lvs: MATCH - the layout 711XX is the schematic SS \(3 of 3 nets and 2 of 2 devices match\)$"

finish
