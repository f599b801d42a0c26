#!/bin/sh
# A kit-shaped deck that opens its layout itself (source($input), as decks written for
# klayout -b -r do) is given the layout that DRCAA read, once, as klayout -b -r reads it once;
# another cell or file is read as the deck asks. Either way DRCAA finds what the deck finds by
# hand. The page draws the layout as it was read, from a copy (tests/drawcopy.rb).
# Usage: drcsource.sh TOOLS_DIR
tools=$(readlink -f "$1")
. "$tools/tests/lib.sh"

project=$(new_project)
cd "$project" || exit 1
# HIER: a poly line too narrow in the top cell and one in the cell SUB that it places; GOOD, the
# same cells with lines wide enough; TWOTOP: HIER's cells beside a second top cell.
cat > layouts.rb <<'RUBY'
{ "hier.gds" => [0.5, false], "good.gds" => [1.0, false], "twotop.gds" => [0.5, true] }.each do |file, (width, other)|
  layout = RBA::Layout.new
  layout.dbu = 0.001
  top = layout.create_cell(other ? "TWOTOP" : "TOP")
  sub = layout.create_cell("SUB")
  poly = layout.layer(1, 0)
  [top, sub].each { |cell| cell.shapes(poly).insert(RBA::DBox.new(0, 0, width, 10)) }
  top.insert(RBA::DCellInstArray.new(sub.cell_index, RBA::DTrans.new(RBA::DVector.new(20, 0))))
  layout.create_cell("TEST").shapes(poly).insert(RBA::DBox.new(0, 0, 0.2, 10)) if other
  layout.write(file)
end
RUBY
klayout -b -r layouts.rb || fail "the layouts were not made"
cp hier.gds hier.orig
cp twotop.gds twotop.orig

# What the deck finds by hand: its error count (an item of the report each), or KLayout's
# error. $topcell as DRCAA gives it for TWOTOP, named on the batch line.
by_hand() { # LAYOUT
  rm -f hand.lyrdb
  hand=$(klayout -b -r kit.drc -rd "input=$1" -rd report=hand.lyrdb -rd topcell=TWOTOP 2>&1)
  [ -f hand.lyrdb ] || return
  hand=$(grep -c '<item>' hand.lyrdb)
}
# kit.drc LINE: the kit's deck, opening its source with LINE.
kit() {
  printf '%s\nreport("hier kit", $report)\ninput(1, 0).width(0.8.um).output("PO.W", "PO.W : poly width < 0.8 um")\n' \
    "$1" > kit.drc
}
kit 'source($input)'
by_hand good.gds
good=$hand
by_hand hier.gds
[ "$hand" != "$good" ] || fail "HIER and GOOD give the same count by hand ($hand): the layout read once is not told apart"

# Each case: the layout, the deck's source line, whether the project deck puts GOOD in place of
# the layout before the kit's deck runs (a second reading of the file would check GOOD), and
# KLayout's error when the deck fails by hand as well.
while IFS='|' read -r layout line swap error; do
  [ -n "$layout" ] || continue
  what="DRCAA on $layout with $line"
  kit "$line"
  by_hand "$layout.gds"
  if [ "$swap" = yes ]; then
    printf 'File.binwrite($input, File.binread("good.gds"))\nload "kit.drc"\n' > PROJECT.rul
  else
    printf 'load "kit.drc"\n' > PROJECT.rul
  fi
  run "$what" DRCAA PROJECT "$layout" err
  cp "$layout.orig" "$layout.gds"
  if [ -n "$error" ]; then
    expect_status 2
    expect_line "^DRCAA: rule deck kit.drc failed at line 1: .*$error"
    printf '%s\n' "$hand" | grep -q -- "$error" || fail "$what: by hand the deck does not fail with $error: $hand"
  else
    expect_status 0
    expect_line "^DRCAA: $hand errors? in total"
  fi
done <<'TABLE'
hier|source($input)|yes|
hier|source($input, "TOP")|yes|
hier|source(File.expand_path($input))|yes|
twotop|source($input, $topcell)|yes|
hier|source($input, "SUB")|no|
hier|source("good.gds")|no|
hier|source($input, "NOPE")|no|Cell name NOPE not found in input layout
twotop|source($input)|no|multiple top cells
TABLE

# The page's pictures from the copy are those drawn from the file.
for layout in hier twotop; do
  out=$(klayout -b -r "$tools/tests/drawcopy.rb" -rd "scripts=$tools/scripts" -rd "layout=$layout.gds" \
    -rd "out=$scratch" 2>&1)
  [ "$(printf '%s\n' "$out" | grep -c '^same ')" -eq 2 ] || fail "pictures of $layout from the copy: $out"
done
finish
