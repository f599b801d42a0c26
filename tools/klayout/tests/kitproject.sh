#!/bin/sh
# shellcheck disable=SC1003,SC2015 # a backslash of its own; "A && B || fail" fails once either way
# korax-kit, the command that makes a project for a kit's cell: the files it leaves on disk, the
# keys it prints (the answers already remembered in the directory taken into account), what it
# refuses; and lvs's line when the batch line names a schematic that korax1 cannot have written.
# The kit is a tree of the project's own: the example decks, and the sample layout and netlist
# under a cell's long name.
# Usage: kitproject.sh TOOLS_DIR
tools=$(readlink -f "$1")
# shellcheck source=lib.sh
. "$tools/tests/lib.sh"

kit=$scratch/kit
mkdir -p "$kit/drc" "$kit/lvs" "$kit/cells"
cp "$tools/examples/kitdrc.drc" "$kit/drc/kit.drc"
cp "$tools/examples/kitlvs.lvs" "$kit/lvs/kit.lvs"
klayout -b -r "$tools/scripts/makesample.rb" -rd "dir=$kit/cells" || exit 1
mv "$kit/cells/711xx.gds" "$kit/cells/divider_poly_2r.gds"
cp "$kit/cells/divider_poly_2r.gds" "$kit/cells/div2r.gds"
cp "$tools/sample/711xx.net" "$kit/cells/divider_poly_2r.spice"
cd "$scratch" || exit 1

# refused STATUS PATTERN ARGUMENTS...: korax-kit refuses the arguments with a line matching the
# pattern and that status, and makes no project directory.
refused() {
  expected=$1 pattern=$2
  shift 2
  rm -rf "$scratch/none"
  run "korax-kit $*" korax-kit "$@"
  expect_status "$expected"
  expect_line "$pattern"
  [ ! -e "$scratch/none" ] || fail "$what: made the directory"
}
usage="^usage: korax-kit \\[--replace\\] --drc DECK \\[PART\\]\\.\\.\\. \\[NAME=VALUE\\]\\.\\.\\. --lvs DECK \\[PART\\]\\.\\.\\. \\[NAME=VALUE\\]\\.\\.\\. DIRECTORY LAYOUT\\.gds NETLIST$"
cell=$kit/cells/divider_poly_2r
refused 2 "$usage"
refused 2 "^korax-kit: the kit's LVS deck \(--lvs\) is missing$" --drc kit/drc/kit.drc none "$cell.gds" "$cell.spice"
refused 2 "$usage" --drc kit/drc/kit.drc --lvs kit/lvs/kit.lvs --force none "$cell.gds" "$cell.spice"
refused 2 "$usage" --drc kit/drc/kit.drc --lvs kit/lvs/kit.lvs none "$cell.gds" "$cell.spice" more
refused 2 "is given twice" --drc kit/drc/kit.drc --drc kit/drc/kit.drc --lvs kit/lvs/kit.lvs none "$cell.gds" "$cell.spice"
refused 2 "^korax-kit: 2beol=false is not an option global" \
  --drc kit/drc/kit.drc 2beol=false --lvs kit/lvs/kit.lvs none "$cell.gds" "$cell.spice"
refused 2 "^korax-kit: \\\$report names a file of the step" \
  --drc kit/drc/kit.drc report=elsewhere.lyrdb --lvs kit/lvs/kit.lvs none "$cell.gds" "$cell.spice"
refused 2 "^korax-kit: the deck kit/drc/nothere.drc is not found$" \
  --drc kit/drc/nothere.drc --lvs kit/lvs/kit.lvs none "$cell.gds" "$cell.spice"
cp kit/lvs/kit.lvs kit/lvs/kit.txt
refused 2 "^korax-kit: the deck kit/lvs/kit.txt is not a .drc, .lvs, .rul, .lydrc or .lylvs file$" \
  --drc kit/drc/kit.drc --lvs kit/lvs/kit.txt none "$cell.gds" "$cell.spice"
cp "$cell.gds" kit/cells/div.v2.gds
refused 2 "^korax-kit: the layout's name div.v2 can not be answered at the layout question" \
  --drc kit/drc/kit.drc --lvs kit/lvs/kit.lvs none kit/cells/div.v2.gds "$cell.spice"
cp "$cell.gds" kit/cells/div2r.oas
refused 2 "^korax-kit: the layout kit/cells/div2r.oas is not a .gds file" \
  --drc kit/drc/kit.drc --lvs kit/lvs/kit.lvs none kit/cells/div2r.oas "$cell.spice"
refused 2 "^korax-kit: the netlist kit/cells/div2r.spice is not found$" \
  --drc kit/drc/kit.drc --lvs kit/lvs/kit.lvs none "$cell.gds" kit/cells/div2r.spice

# A cell whose name is longer than 8 characters: korax1 writes its netlist as DIVIDER_.NET,
# and control.lvs names that. A value with quotes, a backslash and #{} reaches the deck as text.
note='say "hi" #{x} \'
run "a project for divider_poly_2r" korax-kit --drc kit/drc/kit.drc beol=false "note=$note" \
  --lvs kit/lvs/kit.lvs project "$cell.gds" "$cell.spice"
expect_status 0
for line in \
  "  KITDRC.rul   the design rules: the kit's kit/drc/kit.drc, with \$beol \$note" \
  "  KITLVS.rul   the extraction and LVS: the kit's kit/lvs/kit.lvs" \
  "  control.lvs  .deck KITLVS, .sch DIVIDER_.NET (the layout's name is longer than 8 characters)" \
  "  divider_poly_2r.gds the layout, a copy of $cell.gds, top cell 711XX" \
  "  sim/DIVIDER_.NET the netlist, a copy of $cell.spice" \
  "  korax1   netlist:      N, then sim\\DIVIDER_.NET and Enter" \
  "           model file:   Enter" \
  "  KORAX2   DRC program:  Enter" \
  "           design rules: N, then KITDRC and Enter" \
  "           layout:       N, then divider_poly_2r and Enter" \
  "  KORAX3   NLE rules:    N, then KITLVS and Enter" \
  "           layout:       Enter"; do
  printf '%s\n' "$out" | grep -Fqx -- "$line" || fail "$what: no line '$line'; output:
$out"
done
[ "$(LC_ALL=C ls project)" = "$(printf '%s\n' KITDRC.rul KITLVS.rul LVSMOD.21 control.lvs divider_poly_2r.gds sim test.lay)" ] ||
  fail "the project holds $(LC_ALL=C ls project)"
[ "$(ls project/sim)" = DIVIDER_.NET ] || fail "sim holds $(ls project/sim)"
# copy FILE KIT_FILE: the project's file is a copy of the kit's, not a way into the kit.
copy() {
  [ ! -L "$1" ] && cmp -s "$1" "$2" || fail "$what: $1 is not a copy of $2"
}
copy project/divider_poly_2r.gds "$cell.gds"
copy project/sim/DIVIDER_.NET "$cell.spice"
expect_line "^korax-kit: warning: no file of the kit's DRC deck reads \\\$note; is note misspelt\?$"
expect_no_line "reads \\\$beol"
dos() { printf '%s\r\n' "$@"; }
# shellcheck disable=SC2016 # the decks' own globals
dos "# KITDRC.rul - the kit's design rules for the layout divider_poly_2r, made by korax-kit" \
  '$beol = "false"' '$note = "say \"hi\" \#{x} \\"' "load \"$kit/drc/kit.drc\"" > expected
cmp -s project/KITDRC.rul expected || fail "KITDRC.rul is not as expected: $(cat -A project/KITDRC.rul)"
dos "# KITLVS.rul - the kit's extraction and LVS for the layout divider_poly_2r, made by korax-kit" \
  "load \"$kit/lvs/kit.lvs\"" > expected
cmp -s project/KITLVS.rul expected || fail "KITLVS.rul is not as expected: $(cat -A project/KITLVS.rul)"
tr -d '\r' < project/control.lvs | grep -v '^\*' > statements
[ "$(cat statements)" = "$(printf '%s\n' '.sch DIVIDER_.NET' '.subckt SS' '.deck KITLVS' '.end')" ] ||
  fail "control.lvs states $(cat statements)"
grep -c "$(printf '\r$')" project/test.lay | grep -qx 3 || fail "test.lay is not 3 DOS lines: $(cat -A project/test.lay)"
[ "$(sed -n 2p project/test.lay)" = "$(printf '.ext divider_poly_2r.ext\r')" ] || fail "test.lay: $(cat -A project/test.lay)"
[ -f project/LVSMOD.21 ] && ! grep -qv '^\*' project/LVSMOD.21 || fail "LVSMOD.21 is not a model file without models"

# The project decks as the adapters take them: the globals set, the kit's deck loaded.
cd project || exit 1
run "DRCAA with the project's KITDRC" DRCAA KITDRC DIVIDER_POLY_2R err
expect_status 0
expect_line "^DRCAA: 0 errors in total, written to err.lyrdb$"
expect_no_line "M1\.S\.1"
grep -q '^demo kit: front end on, back end off$' err.lyrdb.log || fail "KITDRC.rul did not switch the back end off"

# lvs with the batch line's schematic: DIVIDER_POLY_2R.net is a name korax1 cannot write.
wrap sim/DIVIDER_.NET LVSMOD.21 > DIVIDER_.NET
run "lvs with .sch" lvs control.lvs DIVIDER_POLY_2R.net test.lay
expect_status 0
expect_line "^lvs: MATCH - the layout 711XX is the schematic SS \(3 of 3 nets and 2 of 2 devices match\)$"
printf '.deck KITLVS\r\n' > nosch.lvs
run "lvs without .sch" lvs nosch.lvs DIVIDER_POLY_2R.net test.lay
expect_status 2
expect_line "^lvs: schematic DIVIDER_POLY_2R.net cannot exist: korax1 writes netlists under names of up to 8 characters, and DIVIDER_POLY_2R is longer; name korax1's netlist in nosch.lvs with a line .sch NAME.NET$"
run "lvs, a short schematic missing" lvs nosch.lvs DIV2R.net test.lay
expect_status 2
expect_line "^lvs: schematic DIV2R.net not found "
rm nosch.lvs
cd "$scratch" || exit 1

# Made again: nothing is replaced unless asked; asked, the keys follow the remembered answers.
for file in KITDRC.rul KITLVS.rul control.lvs test.lay LVSMOD.21; do cp "project/$file" "$file.before"; done
printf 'changed\r\n' > project/test.lay
cp project/test.lay test.lay.before
again() {
  # shellcheck disable=SC2086 # no option at all when empty
  run "korax-kit $1" korax-kit $1 --drc kit/drc/kit.drc --lvs kit/lvs/kit.lvs project "$cell.gds" "$cell.spice"
}
again ""
expect_status 1
expect_line "^korax-kit: project already holds KITDRC.rul KITLVS.rul control.lvs test.lay LVSMOD.21; --replace writes them anew$"
for file in KITDRC.rul KITLVS.rul control.lvs test.lay LVSMOD.21; do
  cmp -s "project/$file" "$file.before" || fail "$what: $file changed"
done
printf 'SIM\\DIVIDER_.NET\r\n' > project/P_SPICE.NET
printf 'OTHER\r\n' > project/drcprog.fil
printf ' KITDRC ,x\r\n' > project/Design.fil
printf 'DIVIDER_POLY_2R\r\n' > project/LAYOUT.CHK
again --replace
expect_status 0
for line in \
  "  korax1   netlist:      Enter" \
  "  KORAX2   DRC program:  N, then DRCAA and Enter" \
  "           design rules: Enter" \
  "           layout:       Enter" \
  "  KORAX3   NLE rules:    N, then KITLVS and Enter"; do
  printf '%s\n' "$out" | grep -Fqx -- "$line" || fail "$what: no line '$line'; output:
$out"
done
grep -q '^\.ext divider_poly_2r\.ext' project/test.lay || fail "--replace did not write test.lay anew"
copy project/divider_poly_2r.gds "$cell.gds"

# A layout of the user's own under the cell's name is never replaced by a link.
rm project/divider_poly_2r.gds
printf 'my own layout' > project/divider_poly_2r.gds
again --replace
expect_status 2
expect_line "^korax-kit: project/divider_poly_2r.gds is a file of its own; it would be replaced by a copy of $cell.gds$"
[ "$(cat project/divider_poly_2r.gds)" = "my own layout" ] || fail "$what: the layout was replaced"

# The kit's netlist of the cell, its subcircuit: lvs compares that one, not korax1's wrapping.
printf '* the kit netlist of the cell\n* its header, lines 2 and 3, make way for the wrapping\n*\n.SUBCKT Divider_Poly_2r IN MID\nR1 IN MID 1K\nR2 MID 0 1K\n.ENDS\n' > "$kit/cells/cell.spice"
run "a project for the kit's netlist of the cell" korax-kit --drc kit/drc/kit.drc --lvs kit/lvs/kit.lvs \
  subckt "$cell.gds" "$kit/cells/cell.spice"
expect_status 0
expect_line "^  control.lvs  \.deck KITLVS, \.subckt Divider_Poly_2r \(the kit's netlist of the cell\), \.sch DIVIDER_\.NET "
tr -d '\r' < subckt/control.lvs | grep -v '^\*' > statements
[ "$(cat statements)" = "$(printf '%s\n' '.sch DIVIDER_.NET' '.subckt Divider_Poly_2r' '.deck KITLVS' '.end')" ] ||
  fail "control.lvs for the kit's netlist states $(cat statements)"
cd subckt || exit 1
wrap sim/DIVIDER_.NET LVSMOD.21 > DIVIDER_.NET
run "lvs on the kit's netlist of the cell" lvs control.lvs DIVIDER_POLY_2R.net test.lay
expect_status 0
expect_line "^lvs: MATCH - the layout 711XX is the schematic DIVIDER_POLY_2R \(3 of 3 nets and 2 of 2 devices match\)$"
cd "$scratch" || exit 1

# A netlist that starts with its .subckt line: korax1 would take that for the title, so sim/
# gets a copy with a title line before it, which --replace writes anew.
printf '.SUBCKT divider_poly_2r IN MID\nR1 IN MID 1K\n.ENDS\n' > "$kit/cells/card.spice"
for replace in "" --replace; do
  # shellcheck disable=SC2086 # no option at all when empty
  run "korax-kit $replace on a netlist starting with a card" korax-kit $replace --drc kit/drc/kit.drc \
    --lvs kit/lvs/kit.lvs card "$cell.gds" "$kit/cells/card.spice"
  expect_status 0
  expect_line "^  sim/DIVIDER_.NET the netlist, a copy of $kit/cells/card.spice with a title line before its first card$"
  dos "* divider_poly_2r: the netlist $kit/cells/card.spice, which starts with a card" \
    ".SUBCKT divider_poly_2r IN MID" "R1 IN MID 1K" ".ENDS" > expected
  [ ! -L card/sim/DIVIDER_.NET ] && cmp -s card/sim/DIVIDER_.NET expected ||
    fail "$what: sim/DIVIDER_.NET is not the titled copy: $(cat -A card/sim/DIVIDER_.NET)"
done

# A name of up to 8 characters: the batch line's DIV2R.net is korax1's netlist, no .sch.
run "a project for div2r" korax-kit --drc kit/drc/kit.drc --lvs kit/lvs/kit.lvs short kit/cells/div2r.gds "$cell.spice"
expect_status 0
expect_line "^  control.lvs  \.deck KITLVS$"
expect_line "^  korax1   netlist:      N, then sim\\\\DIV2R\.NET and Enter$"
[ "$(ls short/sim)" = DIV2R.NET ] || fail "short/sim holds $(ls short/sim)"
grep -qi '^\.sch' short/control.lvs && fail "control.lvs of div2r has a .sch line"

finish
