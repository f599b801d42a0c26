#!/bin/sh
# The pages of the results as a browser shows them (headless Chromium): DRCAA's err.html and
# lvs's LAYOUT.html load on their own, every picture they name is beside them, loads and shows
# the layout, the tables hold the counts and rows of the results, and the pages come and go
# with the results of their run.
# Usage: pages.sh TOOLS_DIR
tools=$(readlink -f "$1")
. "$tools/tests/lib.sh"

browser=$(command -v chromium || true)
if [ -z "$browser" ]; then
  if [ -n "${CI:-}" ]; then
    echo "FAIL: chromium is not installed, and CI must check the pages in a browser" >&2
    exit 1
  fi
  echo "SKIP: chromium is not installed (apt-get install chromium); the pages are checked in it"
  exit 77
fi

project=$(new_project)
cd "$project" || exit 1

# report_rules REPORT: the report's rules with their counts, one "NAME COUNT" a line, those
# with errors first, each part in the report's order, as the page lists them.
report_rules() {
  klayout -b -r "$tools/tests/reportcheck.rb" -rd "report=$1" | sed -n 's/^rule //p' > "$scratch/rules"
  awk '$NF > 0' "$scratch/rules"
  awk '$NF == 0' "$scratch/rules"
}

# probe PAGE: what the browser makes of the page (tests/pageprobe.html), one fact a line, into
# the file facts.
probe() {
  "$browser" --headless --no-sandbox --disable-gpu --user-data-dir="$scratch/chromium" \
    --allow-file-access-from-files --virtual-time-budget=20000 \
    --dump-dom "file://$tools/tests/pageprobe.html?file://$(readlink -f "$1")" 2> /dev/null |
    sed -n '/<pre id="out">/,/<\/pre>/p' | sed 's/<pre id="out">//; s/<\/pre>.*//' > "$scratch/facts"
  sed 's/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g; s/&#39;/'"'"'/g; s/&amp;/\&/g' "$scratch/facts" > "$scratch/facts.text"
}

# expect_pictures PAGE MARKED: every picture the page names loaded in the browser, is the file
# of that name in the page's folder, and shows the layout (more than the two colours of the
# empty grid); with MARKED=yes each also holds pixels of a legend colour, with MARKED=none the
# page has no picture and no folder. The folder holds nothing else. The page runs no script
# and names nothing outside its folder.
expect_pictures() {
  page=$1 folder=${1%.html}_files
  grep -q "^title" "$scratch/facts" || fail "$page did not load in the browser: $(cat "$scratch/facts")"
  grep -q "^scripts	0$" "$scratch/facts" || fail "$page has script elements"
  named=0
  while IFS='	' read -r src width height colours marked; do
    [ -n "$src" ] || continue
    named=$((named + 1))
    case $src in
      "$folder"/*) ;;
      *) fail "$page names the picture $src outside $folder" ;;
    esac
    [ -f "$src" ] || fail "$page names $src, which is not there"
    [ "$width" -gt 0 ] && [ "$height" -gt 0 ] || fail "$src did not load in the browser"
    [ "$colours" -gt 3 ] || fail "$src is blank ($colours colours)"
    [ "$2" != yes ] || [ "$marked" -gt 0 ] || fail "$src marks nothing in a legend colour"
  done <<EOF
$(sed -n 's/^image	//p' "$scratch/facts")
EOF
  if [ "$2" = none ]; then
    [ "$named" -eq 0 ] || fail "$page names $named pictures, expected none"
    [ ! -e "$folder" ] || fail "$page has no pictures, but a folder $folder"
  else
    [ "$named" -gt 0 ] || fail "$page names no picture"
    held=$(find "$folder" -type f | wc -l)
    [ "$held" -eq "$named" ] || fail "$folder holds $held files, the page names $named"
  fi
  if grep -Eiq '<script|(src|href)="[a-z]+:|(src|href)="//' "$page"; then
    fail "$page has a script or names something outside itself"
  fi
}

# DRCAA: the page's tables hold the report's rules with their counts, those with errors first,
# the overview marks every error and each rule with errors has its pictures; a clean layout's
# page says it is clean. Each case: layout, total, rules with errors.
for case in "711XXBAD 2 POLY.W M1.S" "711XX 0"; do
  # shellcheck disable=SC2086 # the case's words become the arguments
  set -- $case
  layout=$1 total=$2
  shift 2
  run "DRCAA on $layout" DRCAA 700DRC "$layout" err
  expect_status 0
  expect_line "^  err.html drawn +[0-9.]+ s$"
  expect_line "^DRCAA: the page for a browser: err.html$"
  probe err.html
  if [ "$total" -gt 0 ]; then expect_pictures err.html yes; else expect_pictures err.html no; fi
  report_rules err.lyrdb > "$scratch/report"
  sed -n 's/^row	rules	\([^	]*\)	\([^	]*\).*/\1 \2/p' "$scratch/facts" > "$scratch/table"
  [ -s "$scratch/report" ] && cmp -s "$scratch/report" "$scratch/table" ||
    fail "the rules of err.html for $layout are not the report's:
$(cat "$scratch/table")
report:
$(cat "$scratch/report")"
  overview=$(grep -c '^image	err_files/overview.png	' "$scratch/facts")
  [ "$overview" -eq 1 ] || fail "err.html for $layout has no overview picture"
  for rule in "$@"; do
    grep -q ">$rule: 1 error</h2>" err.html || fail "err.html for $layout has no section of $rule"
  done
  pictures=$(grep -c '^image	' "$scratch/facts")
  [ "$pictures" -eq $(($# + 1)) ] || fail "err.html for $layout names $pictures pictures, expected $(($# + 1))"
  if [ "$total" -eq 0 ]; then
    grep -q 'No errors: the layout passes all 8 rules' err.html || fail "the clean page does not say so"
  else
    grep -q "$total errors in $# rules of 8" err.html || fail "err.html does not sum up $total errors"
  fi
done

# A kit's rule texts hold what HTML reads as markup ("< 0.8 um"); a rule may be named anything.
# The page shows them as they are and runs nothing of them.
cp "$tools/examples/kitdrc.drc" KIT.rul
cat >> KIT.rul <<'EOF'
input(1, 0).width(0.8.um).output("<script>x</script>&amp;", "'a' & \"b\" <i>not italic</i>")
EOF
run "DRCAA with kit rule texts" DRCAA KIT 711XXBAD err
expect_status 0
probe err.html
expect_pictures err.html yes
for row in "PO.W.1	1	PO.W.1 : poly width < 0.8 um" "<script>x</script>&amp;	1	'a' & \"b\" <i>not italic</i>"; do
  grep -qF "row	rules	$row" "$scratch/facts.text" || fail "err.html does not show the rule as the deck names it: $row"
done

# A kit's deck of many rules (tests/kit/metal) on its metal test chip (tests/metaltest.rb): the
# page opens on the verdict and the overview, then the rules with errors; those without come
# last, folded. In the overview each rule with errors shows in its own colour, also where a
# rule with many errors marks the same places (M1.1's 179 over M1.3's 85), and a rule with more
# errors than pictures lists where each of them lies, folded when the list is long.
klayout -b -r "$tools/tests/metaltest.rb" -rd out=metaltest.gds || fail "the metal test chip was not made"
# shellcheck disable=SC2016 # the deck's own global
printf '$metal_level = "3LM"\r\nload "%s/metal.drc"\r\n' "$tools/tests/kit/metal" > METAL.rul
# legend_pixels PAGE: each rule of the page's overview legend with its colour's pixels in the
# overview, "NAME COUNT PIXELS" a line.
legend_pixels() {
  grep -o 'background: #[0-9a-f]*"></span>[^<]*' "$1" |
    sed 's/^background: #\([0-9a-f]*\)"><\/span>\(.*\) (\([0-9]*\)) *$/\1 \2 \3/' > "$scratch/swatches"
  klayout -b -r "$tools/tests/pixels.rb" -rd "picture=${1%.html}_files/overview.png" \
    -rd "colour=$(cut -d' ' -f1 "$scratch/swatches" | paste -sd,)" | cut -d' ' -f1 |
    paste -d' ' "$scratch/swatches" - | cut -d' ' -f2-
}
run "DRCAA with a kit's deck of many rules" DRCAA METAL METALTEST err
expect_status 0
expect_line "^DRCAA: 273 errors in total, written to err.lyrdb$"
probe err.html
expect_pictures err.html yes
top=$(sed -n 's/^top	err_files\/overview.png	//p' "$scratch/facts")
[ "${top:-9999}" -lt 800 ] || fail "the overview begins ${top:-nowhere} pixels down the page"
awk -F'\t' '$1 == "table" && $2 == "rules" { state = $5 } $1 == "row" && $2 == "rules" { print state, $3, $4 }' \
  "$scratch/facts" > "$scratch/table"
report_rules err.lyrdb | awk '{ print ($NF > 0 ? "shown" : "folded"), $0 }' > "$scratch/report"
cmp -s "$scratch/report" "$scratch/table" || fail "the rules of err.html are not those of the report, shown or folded:
$(cat "$scratch/table")"
legend_pixels err.html > "$scratch/legend"
[ "$(cut -d' ' -f1,2 "$scratch/legend")" = "$(printf 'M1.1 179\nM1.3 85\nV1.1 4\nM2.2a 5')" ] ||
  fail "the overview's legend is not the rules with errors: $(cat "$scratch/legend")"
while read -r name count pixels; do
  [ "$pixels" -ge 20 ] || fail "$name's errors do not show in the overview ($pixels pixels of its colour)"
done < "$scratch/legend"
# Each rule with more than three errors: every error's place, in a list folded when long.
for case in "M1.1 179 folded" "M1.3 85 folded" "V1.1 4 shown" "M2.2a 5 shown"; do
  # shellcheck disable=SC2086 # the case's words become the arguments
  set -- $case
  grep -qxF "table	errors	$1: $2 errors, in µm	$2	$3" "$scratch/facts.text" ||
    fail "err.html does not list the $2 errors of $1 ($3)"
done
places=$(awk -F'\t' '$1 == "table" { rule = $3 } $1 == "row" && $2 == "errors" && rule ~ /^V1\.1:/ { print $4 }' "$scratch/facts" | sort | tr '\n' ' ')
[ "$places" = "(100, 500) (100, 500) (110, 500) (110, 500) " ] || fail "the places of V1.1's errors are $places"

# Rules past the palette, all finding the same error: each its own colour, each seen around it.
for n in 1 2 3 4 5 6 7 8 9 10 11 12; do
  printf 'input(1, 0).width(0.8%02d.um).output("W%s", "poly width below 0.8%02d um")\r\n' "$n" "$n" "$n"
done > MANY.rul
run "DRCAA with twelve rules finding one error" DRCAA MANY 711XXBAD err
expect_status 0
legend_pixels err.html > "$scratch/legend"
colours=$(cut -d' ' -f1 "$scratch/swatches" | sort -u | wc -l)
[ "$colours" -eq 12 ] || fail "twelve rules with errors have $colours colours"
while read -r name count pixels; do
  [ "$pixels" -ge 20 ] || fail "$name's error does not show in the overview of twelve rules ($pixels pixels)"
done < "$scratch/legend"
[ "$(wc -l < "$scratch/legend")" -eq 12 ] || fail "the legend of twelve rules: $(cat "$scratch/legend")"

# The kit's layer colours: the .lyp named as the layout, a solid colour for POLY; one that cannot
# be read gives KLayout's defaults, never a failure.
lyp() { # FILL-COLOUR: a layer file in the shape that kits ship
  printf '<?xml version="1.0" encoding="utf-8"?>\n<layer-properties>\n'
  for layer in "1/0 $1 I0 poly.drawing" "4/0 #0000ff I5 met1.drawing"; do
    # shellcheck disable=SC2086
    set -- $layer
    printf ' <properties>\n  <frame-color>%s</frame-color>\n  <fill-color>%s</fill-color>\n' "$2" "$2"
    printf '  <frame-brightness>0</frame-brightness>\n  <fill-brightness>0</fill-brightness>\n'
    printf '  <dither-pattern>%s</dither-pattern>\n  <line-style/>\n  <valid>true</valid>\n' "$3"
    printf '  <visible>true</visible>\n  <transparent>false</transparent>\n  <width>1</width>\n'
    printf '  <marked>false</marked>\n  <xfill>false</xfill>\n  <animation>0</animation>\n'
    printf '  <name>%s - %s</name>\n  <source>%s@1</source>\n </properties>\n' "$4" "$1" "$1"
  done
  printf ' <name>demo kit</name>\n</layer-properties>\n'
}
poly_pixels() {
  klayout -b -r "$tools/tests/pixels.rb" -rd picture=err_files/overview.png -rd colour=12ab34 | cut -d' ' -f1
}
[ "$(poly_pixels)" -eq 0 ] || fail "the default colours already hold the colour of the .lyp"
for case in "711xxbad.lyp|#12ab34|1" "KIT.LYP|#12ab34|1" "711xxbad.lyp|<broken|0"; do
  file=${case%%|*} rest=${case#*|}
  colour=${rest%|*} seen=${rest#*|}
  rm -f ./*.lyp ./*.LYP
  if [ "$colour" = "<broken" ]; then printf '<layer-properties>\n <properties>\n' > "$file"; else lyp "$colour" > "$file"; fi
  run "DRCAA with $file ($colour)" DRCAA 700DRC 711XXBAD err
  expect_status 0
  probe err.html
  expect_pictures err.html yes
  pixels=$(poly_pixels)
  if [ "$seen" -eq 1 ]; then
    [ "$pixels" -gt 1000 ] || fail "the overview with $file is not in its POLY colour ($pixels pixels)"
  else
    [ "$pixels" -eq 0 ] || fail "the overview with a broken $file has its colour"
    grep -q "cannot be read" err.lyrdb.log || fail "the broken $file is not named in err.lyrdb.log"
  fi
done
rm -f ./*.lyp ./*.LYP

# The page goes with its run: a run that fails, or one interrupted while it draws, leaves
# neither the page nor the pictures of an earlier run, nor anything unfinished; the next good
# run draws only its own pictures.
printf 'poly = input(1, 0\r\n' > BROKEN.rul
# Decks that stop the adapter after its pictures are drawn: one by an error, one waits to be
# interrupted (the deck's Ruby reaches the adapter's own).
cat > LATE.rul <<'EOF'
Korax::Pages.singleton_class.prepend(Module.new { def drc(*args, **options); super; raise "late failure"; end })
eval(File.read(File.join($decks, "700drc.rul")))
EOF
cat > WAIT.rul <<'EOF'
Korax::Pages.singleton_class.prepend(Module.new { def drc(*args, **options); super; File.write("drawn", ""); loop { sleep 0.1 }; end })
eval(File.read(File.join($decks, "700drc.rul")))
EOF
gone() { # what: the pages of the earlier run and every unfinished file are gone
  for file in err.html err_files; do
    [ ! -e "$file" ] || fail "$1: $file is still there"
  done
  leftovers=$(find . -name '.*.tmp')
  [ -z "$leftovers" ] || fail "$1: unfinished files left: $leftovers"
}
for case in "BROKEN|failed at line 1" "LATE|late failure$"; do
  deck=${case%%|*}
  DRCAA 700DRC 711XXBAD err > /dev/null 2>&1 || fail "DRCAA on 711XXBAD"
  run "DRCAA, $deck deck" DRCAA "$deck" 711XXBAD err
  expect_status 2
  expect_line "^DRCAA: .*${case#*|}"
  gone "DRCAA, $deck deck"
done
DRCAA 700DRC 711XXBAD err > /dev/null 2>&1 || fail "DRCAA on 711XXBAD"
rm -f drawn
# shellcheck disable=SC2016 # perl's own variable
setsid perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV or die' DRCAA WAIT 711XXBAD err > "$scratch/out" 2>&1 &
starter=$!
waited=0
while [ ! -e drawn ] && [ $waited -lt 600 ]; do sleep 0.1; waited=$((waited + 1)); done
[ -e drawn ] || fail "the WAIT deck never drew its pictures"
kill -INT "-$starter"
wait "$starter"
gone "DRCAA interrupted after drawing"

# An earlier page's pictures go; a folder of the page's name that holds something else is the
# user's, and the run stops before it touches anything.
DRCAA 700DRC 711XXBAD err > /dev/null 2>&1 || fail "DRCAA on 711XXBAD"
run "DRCAA on 711XX after 711XXBAD" DRCAA 700DRC 711XX err
expect_status 0
probe err.html
expect_pictures err.html no
rm -rf err_files
mkdir err_files
printf 'mine\n' > err_files/notes.txt
run "DRCAA with a folder err_files of the user's" DRCAA 700DRC 711XX err
expect_status 2
expect_line "^DRCAA: err_files is not the folder of pictures of an earlier page"
[ "$(cat err_files/notes.txt)" = mine ] || fail "DRCAA changed the user's err_files/notes.txt"
[ ! -e err.html ] || fail "DRCAA wrote err.html beside the user's err_files"
rm -rf err_files

# lvs: the page's tables are the rows of the screen's verdict, those without a partner first;
# on a mismatch the picture shows what of the layout differs, on a match there is none. The
# comparison built in and a kit's LVS deck, and a mismatch without the extraction's shapes.
NLE 700NLE 711XX 711XX > /dev/null 2>&1 || fail "NLE on the demo layout"
printf '* run file\r\n.ext 711XX.ext\r\n.end\r\n' > test.lay
printf 'load "%s"\r\n' "$tools/examples/kitlvs.lvs" > KITLVS.rul
printf '.deck KITLVS\r\n' > kit.lvs
# Each case: description, control file, the schematic's R2 (none: left out), status, the verdict
# of the table's first row, pictures.
while IFS='|' read -r name control r2 expected first pictures; do
  [ -n "$name" ] || continue
  if [ "$r2" = none ]; then
    wrap sim/711xx.net LVSMOD.21 | grep -v '^R2 ' > 711XX.NET
  else
    wrap sim/711xx.net LVSMOD.21 | sed "s/^R2 MID 0 1K/R2 MID 0 $r2/" > 711XX.NET
  fi
  [ "$name" != "no shapes" ] || mv 711XX.l2n "$scratch/711XX.l2n"
  run "lvs, $name" lvs "$control" 711XX.net test.lay
  expect_status "$expected"
  expect_line "^  711XX.html drawn +[0-9.]+ s$"
  expect_line "^lvs: the page for a browser: 711XX.html$"
  probe 711XX.html
  expect_pictures 711XX.html "$pictures"
  # Each row of the screen with its reasons (the lines below it, under the sides), as the
  # table's cells.
  printf '%s\n' "$out" |
    sed -nE 's/^  (net|pin|device|instance) +(.*[^ ]) += (.*[^ ]) {2,}([^ ].*)$/\1	\2	\3	\4	/p
             s/^ {13}([^ =].*)$/+\1/p' |
    awk '/^\+/ { row = row (row ~ /\t$/ ? "" : " ") substr($0, 2); next }
         { if (row != "") print row; row = $0 } END { if (row != "") print row }' | sort > "$scratch/screen"
  sed -n 's/^row	pairs	//p' "$scratch/facts" > "$scratch/table"
  sort "$scratch/table" > "$scratch/sorted"
  [ -s "$scratch/screen" ] && cmp -s "$scratch/sorted" "$scratch/screen" ||
    fail "lvs, $name: the rows of 711XX.html are not the screen's:
$(cat "$scratch/table")
screen:
$(cat "$scratch/screen")"
  # No row without a partner after one with a partner.
  order=$(cut -f4 "$scratch/table" | sed 's/^no partner$/0/; /^0$/!s/.*/1/' | tr -d '\n')
  case $order in
    *10*) fail "lvs, $name: a row without a partner follows one with a partner: $order" ;;
  esac
  [ "$(head -n 1 "$scratch/table" | cut -f4)" = "$first" ] || fail "lvs, $name: the first row is $(head -n 1 "$scratch/table")"
  if [ "$expected" -eq 0 ]; then verdict=MATCH; else verdict=MISMATCH; fi
  grep -q "<title>LVS of 711XX: $verdict</title>" 711XX.html || fail "lvs, $name: 711XX.html does not say $verdict"
  if [ "$r2" = none ]; then
    grep -q "^device	R\\$[12] (RES R=1000)	-	no partner	$" "$scratch/table" ||
      fail "lvs, $name: the table has no row of the layout's device without a partner"
  fi
  if [ "$name" = "no shapes" ]; then
    grep -q 'No picture: the extraction that was compared has no shapes' 711XX.html ||
      fail "lvs, no shapes: the page does not say why it has no picture"
    mv "$scratch/711XX.l2n" 711XX.l2n
  fi
done <<'TABLE'
a match|control.lvs|1K|0|match|none
a device too few in the schematic|control.lvs|none|1|no partner|yes
R2 of another value|control.lvs|1.5K|1|MISMATCH|yes
a device too few, the kit's LVS deck|kit.lvs|none|1|no partner|yes
no shapes|control.lvs|none|1|no partner|none
TABLE

# What has no partner is drawn in its colour: more of it with a device too few than with R2 of
# another value, where every device and net of the layout has its partner.
red_pixels() {
  lvs control.lvs 711XX.net test.lay > /dev/null 2>&1
  klayout -b -r "$tools/tests/pixels.rb" -rd picture=711XX_files/differences.png -rd colour=ff3030 | cut -d' ' -f1
}
wrap sim/711xx.net LVSMOD.21 | grep -v '^R2 ' > 711XX.NET
unpartnered=$(red_pixels)
wrap sim/711xx.net LVSMOD.21 | sed "s/^R2 MID 0 1K/R2 MID 0 1.5K/" > 711XX.NET
differing=$(red_pixels)
[ "$unpartnered" -gt 100 ] && [ "$differing" -lt "$unpartnered" ] ||
  fail "what has no partner is not drawn in its colour ($unpartnered pixels, $differing with R2 changed)"

finish
