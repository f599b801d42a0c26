#!/bin/sh
# A kit's LVS deck tree (tests/kit/lvs) taken in by a project deck, through the programs as a
# user runs them: KORAX3 and korax4 in a pseudo-terminal of 80 x 25 (the end-to-end tests'
# driver, ptydrive, reading the screen through libvterm), the KLayout adapters first on PATH.
# KORAX3 extracts with the deck, korax4 shows MATCH, and with R2 changed MISMATCH with its rows
# within the screen; the screen shows the kit's device stages on one line, and the project holds
# no file but those the manual names.
# Usage: kitsteps.sh TOOLS_DIR PROGRAMS_DIR
tools=$(readlink -f "$1")
programs=$(readlink -f "$2")
# shellcheck source=lib.sh
. "$tools/tests/lib.sh"

require_programs "the steps need it" KORAX3 korax4 korax-command ptydrive
PATH="$tools/bin:$programs:$PATH"
project=$(new_project)
cd "$project" || exit 1
deck_tree=$tools/tests/kit/lvs

# onscreen DESCRIPTION KEYS... -- PROGRAM: runs the program in the pseudo-terminal, typing each
# KEYS once it waits for a key, and keeps how it ended and the screen at its end in out: the
# screen's lines as "|text", a line that the terminal wrapped at its 80th column joined again
# (a row cut after 79 columns ended in a blank there, which the screen's rows leave out).
onscreen() {
  what=$1
  shift
  actions=""
  while [ "$1" != "--" ]; do
    actions="$actions idle type=$1"
    shift
  done
  shift
  # shellcheck disable=SC2086 # one action a word
  run "$what" "$programs/ptydrive" --cd "$project" $actions end screen -- "$programs/$1"
  out=$(printf '%s\n' "$out" | awk '
    !/^ ?[0-9]+\|/ { print; next }
    { text = substr($0, index($0, "|") + 1); line = line text (length(text) == 79 ? " " : "") }
    length(text) < 79 { print "|" line; line = "" }')
}

# expect_row PATTERN: a line of the screen matches the extended regular expression.
expect_row() {
  expect_line "^\|$1"
}

wrap sim/711xx.net LVSMOD.21 > 711XX.NET
printf 'load "%s/demo.lvs"\r\n' "$deck_tree" > KITLVS.rul
printf '* control.lvs - the kit'"'"'s LVS deck\r\n.deck KITLVS\r\n.end\r\n' > control.lvs
ls -A | sort > "$scratch/before"

onscreen "KORAX3 with KITLVS" N 'KITLVS\r' N '711XX\r' -- KORAX3
expect_line "^end: exit status 0$"
expect_row "RUNNING: NLE KITLVS 711XX 711XX$"
expect_row "  devices extracted: 3 classes +[0-9.]+ s$"
expect_row "  circuit 711XX: 2 devices, 3 nets$"
expect_row "NLE: netlist written to 711XX.ext$"
expect_row "If there are no errors, type korax4 to run lvs program$"
[ -f 711XX.ext ] || fail "$what: no 711XX.ext"
grep -q '^\.ext 711XX\.ext' test.lay || fail "$what: test.lay does not name 711XX.ext"
for class in HIGH_SHEET_100 PRECISION; do
  grep -q "^  devices DEMO_PR__RES_POLY_$class extracted$" 711XX.ext.log || fail "$what: the log lacks the stage of $class"
done

onscreen "korax4, the kit's deck" -- korax4
expect_line "^end: exit status 0$"
expect_row "lvs: MATCH - the layout 711XX is the schematic SS \(3 of 3 nets and 2 of 2 devices match\)$"

wrap sim/bad/711xx.net LVSMOD.21 > 711XX.NET
onscreen "korax4, the kit's deck, R2 changed" -- korax4
expect_line "^end: exit status 1$"
expect_row "  compared with the schematic +[0-9.]+ s$"
expect_row "  net      MID = MID  MISMATCH$"
expect_row "           = R2 \(DEMO_PR__RES_POLY_HIGH_SHEET_100 R=1500\)  values differ$"
expect_row "lvs: MISMATCH - the layout 711XX differs from the schematic SS \(1 of 3 nets and 1 of 2 devices match\)$"
grep -q "ERROR : Netlists don't match" 711XX.lvsdb.log || fail "$what: the kit's last lines are not in the log"
[ -f 711XX.lvsdb ] || fail "$what: no 711XX.lvsdb"
extra=$(ls -A | sort | diff "$scratch/before" - | sed -n 's/^[<>] //p' |
  grep -Ev '^(711XX\.(ext|l2n|ext\.log|ext\.kept|lvsdb|lvsdb\.log|html)|711XX_files|K_ORAX3\.BAT|KORAX4\.BAT|LAYOUT\.CHK|NLRDES\.RUL)$')
[ -z "$extra" ] || fail "the project gained or lost files that the manual does not name: $extra"

# A deck for a newer KLayout: the one line that says so stands on the screen.
printf 'load "%s/demo_next.lvs"\r\n' "$deck_tree" > KITNEXT.rul
onscreen "KORAX3 with a deck for a newer KLayout" N 'KITNEXT\r' '\r' -- KORAX3
expect_row "RUNNING: NLE KITNEXT 711XX 711XX$"
expect_row "NLE: rule deck $deck_tree/demo_next.lvs at line 13 calls purge_devices, which KLayout [0-9.]+ does not have: the deck needs a newer KLayout \(KLayout's log: 711XX.ext.log\)$"
[ ! -e 711XX.ext ] || fail "$what: an extraction was left"

finish
