#!/bin/sh
# The whole flow on the demo project with the real programs and the KLayout adapters first on
# PATH, keys from a pipe, as the manual's walk-through goes: Enter at every question of the four
# steps ends in a match and leaves korax1's netlist as it wrote it; then the bad schematic, the
# bad layout, and a layout answered with its extension.
# Usage: flow.sh TOOLS_DIR PROGRAMS_DIR
tools=$(readlink -f "$1")
programs=$(readlink -f "$2")
. "$tools/tests/lib.sh"

require_programs "the flow needs all four steps" korax1 KORAX2 KORAX3 korax4
PATH="$tools/bin:$programs:$PATH"
project=$(new_project)
cd "$project" || exit 1

# typed KEYS PROGRAM: the program with the keys on its standard input.
# shellcheck disable=SC2317 # called through run
typed() { printf '%b' "$1" | "$2"; }

# The walk-through of korax-klayout(7): Enter at every question.
run "korax1, Enter twice" typed '\r\r' korax1
expect_status 0
expect_line "^Put in local directory as file: 711XX.NET$"
wrap sim/711xx.net LVSMOD.21 > "$scratch/wrapped"
cmp -s 711XX.NET "$scratch/wrapped" || fail "711XX.NET is not the wrapped sim/711xx.net"
cp 711XX.NET "$scratch/as-korax1-wrote-it"

run "KORAX2, Enter three times" typed '\r\r\r' KORAX2
expect_status 0
expect_line "^Running: DRCAA 700DRC 711XX err$"
expect_line "^DRCAA: 0 errors in total, written to err.lyrdb$"
expect_line "^If there are no errors, type KORAX3 to start the Net-list extraction$"

run "KORAX3, Enter twice" typed '\r\r' KORAX3
expect_status 0
expect_line "^RUNNING: NLE 700NLE 711XX 711XX$"
expect_line "^NLE: netlist written to 711XX.ext$"
expect_line "^If there are no errors, type korax4 to run lvs program$"
grep -q '^\.ext 711XX\.ext' test.lay || fail "test.lay does not name 711XX.ext on its .ext line"
cmp -s 711XX.NET "$scratch/as-korax1-wrote-it" || fail "KORAX3 changed 711XX.NET"

run "korax4" korax4
expect_status 0
expect_line "^lvs: layout 711XX \(711XX.ext\) against schematic 711XX.NET, subcircuit SS$"
expect_line "^lvs: MATCH - the layout 711XX is the schematic SS \(3 of 3 nets and 2 of 2 devices match\)$"
expect_line "^lvs: to see it over the layout: klayout 711xx.gds -mn 711XX.lvsdb  \(the netlist browser\)$"
cmp -s 711XX.NET "$scratch/as-korax1-wrote-it" || fail "korax4 changed 711XX.NET"
[ -f 711XX.lvsdb ] || fail "korax4 left no 711XX.lvsdb"

# The bad schematic: the same name in sim/bad, brought in by korax1; korax4 alone then shows R2.
run "korax1 on sim\\bad\\711xx.net" typed 'Nsim\\bad\\711xx.net\r\r' korax1
expect_status 0
expect_line "^Put in local directory as file: 711XX.NET$"
run "korax4, R2 changed" korax4
expect_status 1
expect_line "^  device +R\\\$[12] \(RES R=1000\) += R2 \(RES R=1500\) +values differ$"
expect_line "^lvs: MISMATCH - the layout 711XX differs from the schematic SS \(1 of 3 nets and 1 of 2 devices match\)$"

# The bad layout: two violations.
run "KORAX2 on 711XXBAD" typed '\r\rN711XXBAD\r' KORAX2
expect_status 0
expect_line "^Running: DRCAA 700DRC 711XXBAD err$"
expect_line "^  POLY.W +1  "
expect_line "^  M1.S +1  "
expect_line "^DRCAA: 2 errors in total, written to err.lyrdb$"
expect_line "^DRCAA: to see them: klayout 711xxbad.gds -m err.lyrdb$"

# A layout answered with its extension: the extraction goes beside it, the layout stays.
cp 711xx.gds "$scratch/layout"
run "KORAX3 on 711xx.gds" typed '\rN711xx.gds\r' KORAX3
expect_status 0
expect_line "^RUNNING: NLE 700NLE 711XX.GDS 711XX.GDS$"
expect_line "^NLE: netlist written to 711XX.GDS.ext$"
cmp -s 711xx.gds "$scratch/layout" || fail "KORAX3 with 711xx.gds removed or changed the layout"
grep -q '^\.ext 711XX\.GDS\.ext' test.lay || fail "test.lay does not name 711XX.GDS.ext"

finish
