#!/bin/sh
# The whole flow on the demo project with the real programs and the KLayout adapters first on
# PATH, typed as the programs print it (keys from a pipe): korax1, KORAX2 on the good and on the
# bad layout, KORAX3, korax4 with a match; then a schematic with R2 changed and a mismatch.
# Usage: flow.sh TOOLS_DIR PROGRAMS_DIR
tools=$(readlink -f "$1")
programs=$(readlink -f "$2")
. "$tools/tests/lib.sh"

for program in korax1 KORAX2 KORAX3 korax4; do
  if [ ! -x "$programs/$program" ]; then
    if [ -n "${CI:-}" ]; then
      echo "FAIL: $programs/$program is not built" >&2
      exit 1
    fi
    echo "SKIP: $programs/$program is not built; the flow needs all four steps"
    exit 77
  fi
done
PATH="$tools/bin:$programs:$PATH"
project=$(new_project)
cd "$project" || exit 1

# typed KEYS PROGRAM: the program with the keys on its standard input.
# shellcheck disable=SC2317 # called through run
typed() { printf '%b' "$1" | "$2"; }

run "korax1 on sim\\amp.cir" typed 'YY' korax1
expect_status 0
expect_line "^Put in local directory as file: AMP.CIR$"
wrap sim/amp.cir LVSMOD.21 > "$scratch/wrapped"
cmp -s AMP.CIR "$scratch/wrapped" || fail "AMP.CIR is not the wrapped sim/amp.cir"

run "KORAX2 on 711XX" typed 'YYY' KORAX2
expect_status 0
expect_line "^Running: DRCAA 700DRC 711XX err$"
expect_line "^DRCAA: 0 errors in total, written to err.lyrdb$"
expect_line "^If there are no errors, type KORAX3 to start the Net-list extraction$"

run "KORAX2 on 711XXBAD" typed 'YYN711XXBAD\n' KORAX2
expect_status 0
expect_line "^Running: DRCAA 700DRC 711XXBAD err$"
expect_line "^  POLY.W +1  "
expect_line "^  M1.S +1  "
expect_line "^DRCAA: 2 errors in total, written to err.lyrdb$"

run "KORAX3 on 711XX" typed 'YN711XX\n' KORAX3
expect_status 0
expect_line "^RUNNING: NLE 700NLE 711XX 711XX$"
expect_line "^NLE: netlist written to 711XX.net$"
expect_line "^If there are no errors, type korax4 to run lvs program$"
[ -f 711XX.net ] || fail "KORAX3 left no 711XX.net"
grep -q '^\.ext 711XX\.ext' test.lay || fail "test.lay does not name 711XX on its .ext line"

run "korax4, the matching schematic" korax4
expect_status 0
expect_line "^lvs: MATCH - the layout 711XX is the schematic SS \(3 of 3 nets and 2 of 2 devices match\)$"

run "korax1 on sim\\ampbad.cir" typed 'Nsim\\ampbad.cir\nY' korax1
expect_status 0
expect_line "^Got file: SIM\\\\AMPBAD.CIR$"
expect_line "^Put in local directory as file: AMPBAD.CIR$"
sed 's/^\.sch .*/.sch AMPBAD.CIR\r/' control.lvs > control.new && mv control.new control.lvs
run "korax4, R2 changed" korax4
expect_status 1
expect_line "^  device +R\\\$[12] \(RES R=1000\) += R2 \(RES R=1500\) +values differ$"
expect_line "^lvs: MISMATCH - the layout 711XX differs from the schematic SS"

finish
