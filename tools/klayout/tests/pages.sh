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
# legend_pixels PAGE PICTURE: each entry of the page's legend with the pixels of its colour in
# the picture, "PIXELS TEXT" a line, in the legend's order.
legend_pixels() {
  grep -o 'background: #[0-9a-f]*"></span>[^<]*' "$1" |
    sed 's/^background: #\([0-9a-f]*\)"><\/span>/\1 /; s/\. .*$//; s/ *$//' > "$scratch/swatches"
  klayout -b -r "$tools/tests/pixels.rb" -rd "picture=$2" \
    -rd "colour=$(cut -d' ' -f1 "$scratch/swatches" | paste -sd,)" | cut -d' ' -f1 |
    paste -d' ' - "$scratch/swatches" | sed 's/^\([0-9]*\) [0-9a-f]* /\1 /'
}
# expect_legend PAGE PICTURE ENTRIES: the page's legend of the picture is ENTRIES ("|" between
# them; "-": any), and each entry's colour is seen in the picture.
expect_legend() {
  legend_pixels "$1" "$2" > "$scratch/legend"
  [ "$3" = - ] || [ "$(cut -d' ' -f2- "$scratch/legend" | paste -sd'|')" = "$3" ] ||
    fail "$what: the legend of $2 is $(cat "$scratch/legend")"
  while read -r pixels entry; do
    [ "$pixels" -ge 20 ] || fail "$what: $entry is not seen in $2 ($pixels pixels of its colour)"
  done < "$scratch/legend"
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
expect_legend err.html err_files/overview.png 'M1.1 (179)|M1.3 (85)|V1.1 (4)|M2.2a (5)'
# Each rule with more than three errors: every error's place, in a list folded when long.
for case in "M1.1 179 folded" "M1.3 85 folded" "V1.1 4 shown" "M2.2a 5 shown"; do
  # shellcheck disable=SC2086 # the case's words become the arguments
  set -- $case
  grep -qxF "table	errors	$1: $2 errors, in µm	$2	$3" "$scratch/facts.text" ||
    fail "err.html does not list the $2 errors of $1 ($3)"
done
places=$(awk -F'\t' '$1 == "table" { rule = $3 } $1 == "row" && $2 == "errors" && rule ~ /^V1\.1:/ { print $4 }' "$scratch/facts" | sort | tr '\n' ' ')
[ "$places" = "(100, 500) (100, 500) (110, 500) (110, 500) " ] || fail "the places of V1.1's errors are $places"

# Rules past the palette, all finding the same errors: each its own colour, each seen around them.
for n in 1 2 3 4 5 6 7 8 9 10 11 12; do
  printf 'input(1, 0).width(0.8%02d.um).output("W%s", "poly width below 0.8%02d um")\r\n' "$n" "$n" "$n"
done > MANY.rul
run "DRCAA with twelve rules finding the same errors" DRCAA MANY 711XXBAD err
expect_status 0
expect_legend err.html err_files/overview.png -
colours=$(cut -d' ' -f1 "$scratch/swatches" | sort -u | wc -l)
[ "$colours" -eq 12 ] && [ "$(wc -l < "$scratch/legend")" -eq 12 ] ||
  fail "twelve rules with errors have $colours colours in the legend: $(cat "$scratch/legend")"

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

# The picture of what differs: each net of the layout's side that does not match in a colour
# of its own, each device without a partner or with values that differ framed over the nets,
# each named in the legend and seen in the picture. Each case: the schematic's change (sed), the
# legend's entries.
while IFS='|' read -r change entries; do
  [ -n "$change" ] || continue
  wrap sim/711xx.net LVSMOD.21 | sed "$change" > 711XX.NET
  run "lvs, the picture with $change" lvs control.lvs 711XX.net test.lay
  expect_status 1
  expect_legend 711XX.html 711XX_files/differences.png "$entries"
done <<'TABLE'
/^R2 /d|net 0 (no partner)|net MID (differs from its partner)|device R$1 (no partner)
s/^R2 MID 0 1K/R2 MID 0 1.5K/|net 0 (differs from its partner)|net MID (differs from its partner)|device R$1 (differs from its partner)
TABLE

# The same in a kit's shape (kit/mos, makemos.rb). The nfet cell, whose substrate net reaches
# its tap through the well, without its nfet in the schematic: the nfet framed over the nets,
# each net in its colour under its name. The inverter with its nfet's gate and drain swapped:
# the two nets each in its colour.
klayout -b -r "$tools/tests/makemos.rb" -rd dir=. || fail "the MOS cells were not made"
printf '# %%include %s/tests/kit/mos/kitmos.lvs\r\n' "$tools" > KITMOS.rul
printf '.deck KITMOS\r\n' > mos.lvs
while IFS='|' read -r cell devices entries; do
  [ -n "$cell" ] || continue
  printf '.ext %s.ext\r\n.end\r\n' "$cell" > mos.lay
  printf '* %s\r\n.INC LVSMOD.21\r\n.SUBCKT SS\r\n%s\r\n.ENDS\r\n.END\r\n' "$cell" "$devices" | sed 's/; /\r\n/g' > "$cell.NET"
  run "lvs, the picture of $cell with '$devices'" lvs mos.lvs "$cell.net" mos.lay
  expect_status 1
  expect_legend "$cell.html" "${cell}_files/differences.png" "$entries"
done <<'TABLE'
NFET|* the nfet left out|net B (no partner)|net D (no partner)|net G (no partner)|net S (no partner)|device M$1 (no partner)
INV|MN A Y VGND VNB nfet_03v3 W=0.65U L=0.28U; MP Y A VPWR VPB pfet_03v3 W=1U L=0.28U|net A (differs from its partner)|net Y (differs from its partner)|device M$2 (differs from its partner)
TABLE

finish
