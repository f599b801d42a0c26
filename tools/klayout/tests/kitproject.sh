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

# The layout's top cell is the cell: a kit's cell kept under a name of the user's (myres.gds
# holding demo_fd_sc__res_2), its netlist the kit's subcircuit of that name, which lvs compares.
cells() { klayout -b -r "$tools/tests/cells.rb" "$@" || fail "cells.rb $*"; }
cells -rd src="$cell.gds" -rd dst=kit/cells/myres.gds -rd top=demo_fd_sc__res_2
printf '* demo_fd_sc__res_2 of the demo kit\n*\n*\n.subckt demo_fd_sc__res_2 IN MID\nR1 IN MID 1K\nR2 MID 0 1K\n.ends\n' > kit/cells/res_2.cdl
run "a project for a cell kept under another name" korax-kit --drc kit/drc/kit.drc --lvs kit/lvs/kit.lvs \
  topcell kit/cells/myres.gds kit/cells/res_2.cdl
expect_status 0
expect_line "^  control.lvs  \.deck KITLVS, \.subckt demo_fd_sc__res_2 \(the kit's netlist of the cell\)$"
expect_line "^  myres.gds    the layout, a copy of kit/cells/myres.gds, top cell demo_fd_sc__res_2$"
cd topcell || exit 1
wrap sim/MYRES.NET LVSMOD.21 > MYRES.NET
run "NLE in the project of myres" NLE KITLVS MYRES myres
expect_status 0
run "lvs in the project of myres" lvs control.lvs MYRES.net test.lay
expect_status 0
expect_line "^lvs: MATCH - the layout demo_fd_sc__res_2 is the schematic DEMO_FD_SC__RES_2 "
cd "$scratch" || exit 1
printf '* another cell of the kit\n*\n*\n.subckt demo_fd_sc__inv_1 A Y\nR1 A Y 1K\n.ends\n' > kit/cells/inv_1.cdl
refused 2 "^korax-kit: the netlist kit/cells/inv_1.cdl holds the subcircuits demo_fd_sc__inv_1, none of them the layout's top cell demo_fd_sc__res_2: give the netlist of demo_fd_sc__res_2, or the layout of one of them$" \
  --drc kit/drc/kit.drc --lvs kit/lvs/kit.lvs none kit/cells/myres.gds kit/cells/inv_1.cdl

# A layout with a test structure beside the cell: the cell that the netlist names, or that
# topcell= names, is the one checked; the project decks name it to the adapters and the kit.
cells -rd src=kit/cells/myres.gds -rd dst=kit/cells/myres2.gds -rd extra=leftover_test
for way in netlist topcell; do
  if [ "$way" = netlist ]; then
    run "a project for a layout of two top cells" korax-kit --drc kit/drc/kit.drc --lvs kit/lvs/kit.lvs \
      "two$way" kit/cells/myres2.gds kit/cells/res_2.cdl
  else
    run "a project for a layout of two top cells, topcell given" korax-kit --drc kit/drc/kit.drc \
      topcell=demo_fd_sc__res_2 --lvs kit/lvs/kit.lvs "two$way" kit/cells/myres2.gds "$cell.spice"
  fi
  expect_status 0
  expect_line "^  myres2.gds   the layout, a copy of kit/cells/myres2.gds, top cell demo_fd_sc__res_2 of 2 \(demo_fd_sc__res_2, leftover_test\)$"
  for deck in KITDRC.rul KITLVS.rul; do
    grep -qx "\$topcell = \"demo_fd_sc__res_2\"$(printf '\r')" "two$way/$deck" || fail "$what: $deck names no top cell: $(cat "two$way/$deck")"
  done
  (cd "two$way" && DRCAA KITDRC MYRES2 err) > out 2>&1 || fail "$what: DRCAA failed: $(cat out)"
  grep -q '^DRCAA: 0 errors in total' out || fail "$what: DRCAA: $(cat out)"
done
refused 2 "^korax-kit: the layout kit/cells/myres2.gds has 2 top cells \(demo_fd_sc__res_2, leftover_test\); name the cell to check with topcell=NAME behind --drc$" \
  --drc kit/drc/kit.drc --lvs kit/lvs/kit.lvs none kit/cells/myres2.gds "$cell.spice"
refused 2 "^korax-kit: topcell=other names no top cell of the layout kit/cells/myres2.gds " \
  --drc kit/drc/kit.drc topcell=other --lvs kit/lvs/kit.lvs none kit/cells/myres2.gds "$cell.spice"

# The files a project is made from are never written over, found by what they are, not by
# their names: the user's deck kept as the project's KITDRC.rul, or the kit's deck linked there.
mkdir mine linked
cp kit/drc/kit.drc mine/KITDRC.rul
ln kit/drc/kit.drc linked/kitdrc.rul
cp kit/drc/kit.drc kit.drc.before
for case in "mine/KITDRC.rul mine/KITDRC.rul" "kit/drc/kit.drc linked/kitdrc.rul"; do
  deck=${case% *} place=${case#* }
  run "korax-kit --replace with $deck as $place" korax-kit --replace --drc "$deck" --lvs kit/lvs/kit.lvs \
    "${place%/*}" "$cell.gds" "$cell.spice"
  expect_status 2
  expect_line "^korax-kit: $place would be written over, and it is the deck $deck that the project is made from; keep it outside the project or under another name$"
  cmp -s "$deck" kit.drc.before || fail "$what: the deck was written over"
done

# Nothing saved in the project reaches the kit: an editor saving the schematic or the layout
# writes the project's copies. A project whose files are links into the kit gets copies.
cp "$cell.spice" spice.before
cp "$cell.gds" gds.before
printf 'R3 MID 0 1K\n' >> project/sim/DIVIDER_.NET
printf 'saved' >> project/divider_poly_2r.gds
cmp -s "$cell.spice" spice.before && cmp -s "$cell.gds" gds.before || fail "saving the project's files changed the kit's"
mkdir -p links/sim
ln -s "$cell.gds" links/divider_poly_2r.gds
ln -s "$cell.spice" links/sim/DIVIDER_.NET
run "korax-kit --replace on a project linked into the kit" korax-kit --replace --drc kit/drc/kit.drc \
  --lvs kit/lvs/kit.lvs links "$cell.gds" "$cell.spice"
expect_status 0
copy links/divider_poly_2r.gds "$cell.gds"
copy links/sim/DIVIDER_.NET "$cell.spice"

# A kit's DRC deck that its runner assembles (tests/kit/drc): main.drc with the logger, the
# switches and the layers that the rule tables use, the tables chosen, tail.drc. korax-kit joins
# the parts as the runner does; DRCAA's report is that of the runner's script by hand, and so is
# that of the line that heads the log. A switch that no part reads is warned of.
parts=$tools/tests/kit/drc/rule_decks
cp "$tools/sample/711xx.net" kit/cells/bad.spice
mkdir samples
klayout -b -r "$tools/scripts/makesample.rb" -rd "dir=$scratch/samples" > /dev/null 2>&1
run "a project for the runner's parts" korax-kit --drc "$parts/main.drc" "$parts/poly.drc" "$parts/metal1.drc" \
  "$parts/tail.drc" metal_top=9K metal_topp=9K --lvs kit/lvs/kit.lvs runner "$scratch/samples/711xxbad.gds" kit/cells/bad.spice
expect_status 0
expect_line "^korax-kit: warning: no file of the kit's DRC deck reads \\\$metal_topp; is metal_topp misspelt\?$"
expect_no_line "reads \\\$metal_top;"
expect_line "^  KITDRC.drc   the kit's DRC parts joined in order, which KITDRC.rul loads$"
dos "# KITDRC.drc - the kit's design rules for the layout 711xxbad, its parts joined in order, made by korax-kit" \
  "# %include $parts/main.drc" "# %include $parts/poly.drc" "# %include $parts/metal1.drc" "# %include $parts/tail.drc" > expected
cmp -s runner/KITDRC.drc expected || fail "KITDRC.drc is not as expected: $(cat -A runner/KITDRC.drc)"
mkdir by-runner
cat "$parts/main.drc" "$parts/poly.drc" "$parts/metal1.drc" "$parts/tail.drc" > by-runner/run.drc
cp "$parts/layers_def.drc" by-runner/
klayout -b -r by-runner/run.drc -rd input="$scratch/samples/711xxbad.gds" -rd report="$scratch/by-runner/run.lyrdb" -rd metal_top=9K > /dev/null 2>&1
runner_report=$(klayout -b -r "$tools/tests/reportcheck.rb" -rd report=by-runner/run.lyrdb)
printf '%s\n' "$runner_report" | grep -qx "rule M1.2 3" || fail "the runner's script by hand: $runner_report"
cd runner || exit 1
run "DRCAA with the runner's parts" DRCAA KITDRC 711XXBAD err
expect_status 0
[ "$(klayout -b -r "$tools/tests/reportcheck.rb" -rd report=err.lyrdb)" = "$runner_report" ] ||
  fail "$what: not the runner's report: $(klayout -b -r "$tools/tests/reportcheck.rb" -rd report=err.lyrdb)"
grep -q '^INFO: METAL_TOP selected is 9K' err.lyrdb.log || fail "$what: the switch did not reach the parts"
hand=$(head -n 1 err.lyrdb.log)
printf '%s\n' "$hand" | grep -Eqx 'klayout -b -r KITDRC\.drc -rd input=711xxbad\.gds -rd report=err\.lyrdb -rd thr=[0-9]+ -rd metal_top=9K -rd metal_topp=9K' ||
  fail "the log starts with: $hand"
sh -c "$hand" > /dev/null 2>&1 || fail "the log's line by hand failed: $hand"
[ "$(klayout -b -r "$tools/tests/reportcheck.rb" -rd report=err.lyrdb)" = "$runner_report" ] || fail "the log's line by hand: another report"
cd "$scratch" || exit 1

# A layout's name that begins with "-": answered at the question as it is.
cp "$cell.gds" kit/cells/-x.gds
run "a project for -x" korax-kit --drc kit/drc/kit.drc --lvs kit/lvs/kit.lvs dash kit/cells/-x.gds "$cell.spice"
expect_status 0
expect_line "^           layout:       N, then -x and Enter$"
[ -f dash/-x.gds ] && [ -f dash/sim/-X.NET ] || fail "$what: the project holds $(ls -R dash)"

finish
