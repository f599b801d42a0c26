#!/bin/sh
# The kept LVS run bound to what the deck's run read: NLE with a kit-shaped deck (kept in a kit
# folder of its own, in two parts, loaded by the project deck) that takes its sheet resistance
# from a data file, a Ruby file it loads, or an environment variable; each changed before lvs
# gives a fresh run, unchanged the kept verdict. A run that lists a folder is not kept. A kept
# file that was not written whole by NLE gives one line and a fresh run. lvs shows a kept
# verdict without starting KLayout in batch mode, and leaves everything as it was when it hands
# over. A schematic's error with a kit deck names the user's schematic and its line.
# Usage: kept.sh TOOLS_DIR
tools=$(readlink -f "$1")
. "$tools/tests/lib.sh"

project=$(new_project)
cd "$project" || exit 1
mkdir "$scratch/kit"
printf 'log("demo kit: the layers part")\n' > "$scratch/kit/layers.lvs"
printf '# the kit LVS deck of the project\r\nload "%s/kit/kitlvs.lvs"\r\n' "$scratch" > KITLVS.rul
printf '* control.lvs of a kit project\r\n.deck KITLVS\r\n.tol RES R 1%%\r\n.end\r\n' > control.lvs
wrap sim/711xx.net LVSMOD.21 > 711XX.NET
cp 711XX.NET "$scratch/schematic"
printf '* run file\r\n.ext 711XX.ext\r\n.end\r\n' > test.lay

# kit SHEET [LINE]: the kit's deck with the sheet resistance SHEET (a Ruby expression) and LINE
# before it.
kit() {
  { printf '# %%include layers.lvs\n%s\n' "${2:-}"
    sed "s|resistor(\"RES\", 100.0)|resistor(\"RES\", $1)|" "$tools/examples/kitlvs.lvs"; } > "$scratch/kit/kitlvs.lvs"
}
nle() {
  run "NLE${1:+ ($1)}" NLE KITLVS 711XX 711XX
  expect_status 0
}
lvs_run() {
  run "lvs${1:+ ($1)}" lvs control.lvs 711XX.net test.lay
}
taken="^lvs: the verdict of the run of step 3 \(NLE\), inputs unchanged$"

# case | the sheet resistance | the line before it | before NLE | between NLE and lvs | status of lvs
while IFS='|' read -r case sheet line setup change expected; do
  case=$(echo "$case" | xargs)
  expected=$(echo "$expected" | xargs)
  kit "$sheet" "$line"
  eval "$setup"
  nle "$case"
  [ -s 711XX.ext.kept ] || fail "$case: NLE kept no comparison"
  eval "$change"
  lvs_run "$case"
  expect_status "$expected"
  if [ "$case" = "nothing changed" ]; then
    expect_line "$taken"
  else
    expect_no_line "inputs unchanged"
    expect_line "^  compared with the schematic +[0-9.]+ s$"
  fi
  [ "$expected" -eq 0 ] && expect_line "^lvs: MATCH" || expect_line "^lvs: MISMATCH"
done <<CASES
nothing changed  | File.read(File.join(File.dirname(__FILE__), "sheet.txt")).to_f |  | echo 100 > $scratch/kit/sheet.txt | true | 0
data file read   | File.read(File.join(File.dirname(__FILE__), "sheet.txt")).to_f |  | echo 100 > $scratch/kit/sheet.txt | echo 150 > $scratch/kit/sheet.txt | 1
Ruby file loaded | SHEET | load File.join(File.dirname(__FILE__), "helper.rb") | echo SHEET = 100.0 > $scratch/kit/helper.rb | echo SHEET = 150.0 > $scratch/kit/helper.rb | 1
variable changed | ENV.fetch("KIT_SHEET", "100").to_f | | true | export KIT_SHEET=150 | 1
CASES
unset KIT_SHEET

# A variable the deck reads that is set for NLE and gone for lvs.
kit '(ENV["KIT_SHEET"] or 100).to_f'
KIT_SHEET=150 nle "KIT_SHEET=150"
lvs_run "KIT_SHEET unset"
expect_status 0
expect_no_line "inputs unchanged"
expect_line "^lvs: MATCH"

# A run that lists a folder is not kept: what the listing gave cannot be bound.
kit '100.0 + Dir.glob("*.nothing").size'
nle "a folder listed"
expect_line "^NLE: the comparison is not kept, lvs will run the deck again: the deck's run listed a folder"
expect_no_line "lvs shows the verdict of this run"
[ ! -e 711XX.ext.kept ] || fail "NLE kept a run that listed a folder"

# A kept file changed by hand or damaged: one line, then a fresh comparison with its own verdict.
kit 150.0
nle "a kept mismatch"
cp 711XX.ext.kept "$scratch/kept"
# case | the change to the kept file (a Ruby expression over its bytes k)
while IFS='|' read -r case edit; do
  case=$(echo "$case" | xargs)
  cp "$scratch/kept" 711XX.ext.kept
  ruby -e 'k = File.binread(ARGV[0]); File.binwrite(ARGV[0], eval(ARGV[1]))' 711XX.ext.kept "$edit"
  lvs_run "$case"
  expect_status 1
  expect_line "^lvs: 711XX.ext.kept is not a kept run written whole by NLE; the deck runs again$"
  expect_line "^  compared with the schematic +[0-9.]+ s$"
  expect_line "^lvs: MISMATCH"
  expect_no_line "negative|Infinity|Error|error"
done <<'CASES'
header says match | k.sub('"matched":false', '"matched":true').gsub("MISMATCH - the layout 711XX differs from", "MATCH - the layout 711XX is")
part size -1      | k.sub(/"parts":\[\["database",\d+\]/, '"parts":[["database",-1]')
part size 1e400   | k.sub(/"parts":\[\["database",\d+\]/, '"parts":[["database",1e400]')
part size 10**15  | k.sub(/"parts":\[\["database",\d+\]/, '"parts":[["database",1000000000000000]')
header garbage    | k.sub(/\n.*?\n/, "\n\x01garbage{{\n")
cut short         | k[0, k.size / 2]
CASES

# The kept verdict shown without KLayout: a klayout that answers -v but fails to run anything.
klayout_without_batch "$scratch/nobatch"
kit 100.0
nle "for the kept verdict"
PATH="$scratch/nobatch:$PATH" lvs_run "a kept verdict, KLayout not to be started"
expect_status 0
expect_line "$taken"
expect_line "^lvs: MATCH - the layout 711XX is the schematic SS"
expect_no_line "klayout was started"
for result in 711XX.lvsdb 711XX.lvsdb.log 711XX.html; do
  [ -s "$result" ] || fail "the kept verdict shown without KLayout left no $result"
done
leftovers=$(find "$scratch" . -maxdepth 1 -name 'korax-lvs*' -o -maxdepth 1 -name '.*.tmp')
[ -z "$leftovers" ] || fail "the kept verdict shown without KLayout left: $leftovers"
# Where the kept run does not serve, lvs hands over to the starter before it touches anything:
# the earlier results are as they were until KLayout runs lvs.
cp 711XX.lvsdb "$scratch/earlier.lvsdb"
printf '* .tol RES R 2%%\r\n' >> control.lvs
PATH="$scratch/nobatch:$PATH" lvs_run "a changed input, KLayout not to be started"
expect_line "klayout was started"
cmp -s "$scratch/nobatch/at-start/711XX.lvsdb" "$scratch/earlier.lvsdb" ||
  fail "lvs removed or changed the earlier 711XX.lvsdb before it handed over"
# The deck changed: what lvs on its own shows is the kept run's, the deck's own run.
lvs_run "a changed input"
expect_status 0
expect_no_line "inputs unchanged"

# A schematic error with a kit deck names the user's schematic, or the file it includes, and
# the line there, as the built-in comparison does.
cp LVSMOD.21 "$scratch/models"
# case | the schematic's change | its model file's | the file and line named
while IFS='|' read -r case schematic models named; do
  case=$(echo "$case" | xargs)
  named=$(echo "$named" | xargs)
  eval "$schematic" > 711XX.NET
  eval "$models" > LVSMOD.21
  nle "$case"
  expect_line "^NLE: extraction only, lvs will compare \(cannot read 711XX.NET: "
  lvs_run "$case"
  expect_status 2
  expect_line "^lvs: cannot read 711XX.NET: .*in $named\b"
  expect_no_line "rule deck|schematic.cir"
done <<CASES
a card of the schematic | sed 's/^R2 MID 0 1K/R2 MID 0 1K x=/' $scratch/schematic | cat $scratch/models | 711XX.NET, line $(grep -n '^R2 MID 0 1K' "$scratch/schematic" | cut -d: -f1)
a card it includes      | cat $scratch/schematic | printf '* models\\r\\nR9 A B 1K x=\\r\\n' | LVSMOD.21, line 2
CASES
cp "$scratch/schematic" 711XX.NET
cp "$scratch/models" LVSMOD.21

# A signal while lvs shows a kept verdict cuts it short: no result, earlier or new, is left, and
# the last line says so. lvs is held in a write to its output, a pipe kept full: before its
# first line, or with its results in place, before its last lines.
kit 100.0
nle "for a kept verdict cut short"
lvs_run "the kept verdict in full"
expect_line "$taken"
before=$(printf '%s\n' "$out" | sed -n '1,/ drawn  /p' | wc -c)
for fill in 65536 $((65536 - before)); do
  what="lvs held after $((65536 - fill)) bytes of its output, then SIGTERM"
  rm -f "$scratch/pid" "$scratch/status"
  { head -c "$fill" /dev/zero
    sh -c 'echo $$ > "$1/pid"; exec lvs control.lvs 711XX.net test.lay 2> "$1/err"' sh "$scratch"
    echo "$?" > "$scratch/status"; } 2> /dev/null | sleep 3 &
  sleep 1.5
  if [ "$fill" -ne 65536 ]; then
    [ -e 711XX.lvsdb ] || fail "$what: the results were not in place when the signal came"
  fi
  kill -TERM "$(cat "$scratch/pid")"
  wait
  status=$(cat "$scratch/status")
  out=$(cat "$scratch/err")
  expect_status 143
  expect_line "^lvs: interrupted; no result written$"
  left=$(find . -maxdepth 1 \( -name '711XX.lvsdb*' -o -name '711XX.html' -o -name '711XX_files' -o -name '.*.tmp' \))
  [ -z "$left" ] || fail "$what: left $left"
done

finish
