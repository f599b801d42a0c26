#!/bin/sh
# One run of a kit's LVS deck for steps 3 and 4, through KORAX3 and korax4 in a pseudo-terminal:
# with control.lvs naming the deck that KORAX3 extracts with and the schematic at hand, NLE runs
# the deck whole and keeps its comparison, and korax4 shows that verdict, the same as a fresh
# run's, without running the deck again. Every input of the run changed between the two steps,
# one at a time, gives a fresh run instead; so do a damaged kept run and a file of the user's
# under its name.
# Usage: reuse.sh TOOLS_DIR PROGRAMS_DIR
tools=$(readlink -f "$1")
programs=$(readlink -f "$2")
. "$tools/tests/lib.sh"

require_programs "the test drives KORAX3 and korax4 through it" KORAX3 korax4 ptydrive
PATH="$tools/bin:$programs:$PATH"
project=$(new_project)
cd "$project" || exit 1

# The kit installed outside the project, its deck loaded by the project deck, as a kit user has it.
# Its deck in two parts, the way kits split theirs: the main deck includes a part of its own.
kit_deck "$scratch/kit"
printf '# the kit LVS deck of the project\r\nload "%s/kit/kitlvs.lvs"\r\n' "$scratch" > KITLVS.rul
printf '* control.lvs of a kit project\r\n.deck KITLVS\r\n.tol RES R 1%%\r\n.end\r\n' > control.lvs
printf 'KITLVS\r\n' > nlrdes.rul
printf '711XX\r\n' > layout.chk

# step PROGRAM [RUNNER...]: the program in a pseudo-terminal of 80 x 25, Enter at each of its
# questions; the screen at its end in out (a row a line), its exit status in status. RUNNER
# (taskset...) starts it.
step() {
  program=$1
  shift
  keys=
  [ "$program" = KORAX3 ] && keys="idle type=\\r idle type=\\r"
  what=$program
  # shellcheck disable=SC2086 # the actions are words
  ptydrive --cd "$project" $keys end screen -- "$@" "$programs/$program" > "$scratch/screen" 2>&1 ||
    fail "$program did not run to its end in the pseudo-terminal: $(cat "$scratch/screen")"
  status=$(sed -n 's/^end: exit status //p' "$scratch/screen")
  status=${status:-none}
  # A row of the full 80 columns goes on in the next one: the line was longer than the screen.
  out=$(sed -n 's/^ *[0-9]*|//p' "$scratch/screen" | awk '{ printf "%s%s", $0, length($0) == 80 ? "" : "\n" }')
}

# How often a line of the deck's stages stands on the screens of step 3 and 4 together.
compared_lines() {
  printf '%s\n' "$1" | grep -Ec '^  compared with the schematic +[0-9.]+ s$'
}

# The verdict rows, the tolerance lines and the summary line of lvs, without the stage lines and
# the line that says where the verdict comes from.
verdict() {
  printf '%s\n' "$1" | grep -E '^(circuit |  (net|device|instance) |lvs: (MATCH|MISMATCH|tolerance))'
}

wrap sim/711xx.net LVSMOD.21 > 711XX.NET

# Before korax1 has put the schematic in place, step 3 only extracts and says so.
mv 711XX.NET "$scratch/schematic"
step KORAX3
expect_line "^NLE: no schematic 711XX.net yet: extraction only, lvs will run the deck again$"
[ ! -e 711XX.ext.kept ] || fail "step 3 without a schematic kept a comparison"
[ -f 711XX.ext ] || fail "step 3 without a schematic left no 711XX.ext"
mv "$scratch/schematic" 711XX.NET

# With it, the deck runs once for both steps.
step KORAX3
expect_status 0
third=$out
expect_line "^NLE: netlist written to 711XX.ext$"
expect_line "^NLE: compared with the schematic as well; lvs shows the verdict of this run$"
[ -s 711XX.ext.kept ] || fail "step 3 said it compared, but left no 711XX.ext.kept"
step korax4
expect_status 0
expect_line "^lvs: the verdict of the run of step 3 \(NLE\), inputs unchanged$"
expect_line "^lvs: MATCH - the layout 711XX is the schematic SS \(3 of 3 nets and 2 of 2 devices match\)$"
expect_line "^lvs: to see it over the layout: klayout 711xx.gds -mn 711XX.lvsdb "
[ "$(compared_lines "$third
$out")" -eq 1 ] || fail "the comparison's stage line is not shown once across steps 3 and 4:
$third
$out"
reused=$out
cp 711XX.lvsdb "$scratch/reused.lvsdb"
cp 711XX.lvsdb.log "$scratch/reused.log"
# The page for a browser as of step 3, when the comparison ran.
compared_at() { sed -n 's|.*<th>Compared</th><td>\(.*\)</td>.*|\1|p' "$1"; }
same_page() { [ "$(grep -v '<th>Compared</th>' "$1")" = "$(grep -v '<th>Compared</th>' "$2")" ]; }
cp 711XX.html "$scratch/reused.html"
run "the reused results database" klayout -b -r "$tools/tests/lvsdbcheck.rb" -rd lvsdb=711XX.lvsdb
expect_line "^layout 711XX with shapes, compared with SS: 3 of 3 nets match$"

# A fresh run of the same inputs shows the same verdict and leaves the same database and log.
mv 711XX.ext.kept "$scratch/kept"
step korax4
expect_status 0
expect_line "^  compared with the schematic +[0-9.]+ s$"
[ "$(verdict "$reused")" = "$(verdict "$out")" ] || fail "the reused verdict differs from a fresh run's:
$reused
--- fresh:
$out"
cmp -s 711XX.lvsdb "$scratch/reused.lvsdb" || fail "the reused 711XX.lvsdb differs from a fresh run's"
cmp -s 711XX.lvsdb.log "$scratch/reused.log" || fail "the reused 711XX.lvsdb.log differs from a fresh run's"
same_page 711XX.html "$scratch/reused.html" || fail "the reused 711XX.html differs from a fresh run's"
[ -n "$(compared_at "$scratch/reused.html")" ] || fail "the reused 711XX.html says not when it was compared"
mv "$scratch/kept" 711XX.ext.kept

# A mismatch kept from step 3: the same status, verdict, page and picture of what differs as a
# fresh run's.
sed 's/^R2 MID 0 1K/R2 MID 0 1.5K/' 711XX.NET > "$scratch/r2" && cp "$scratch/r2" 711XX.NET
step KORAX3
step korax4
expect_status 1
expect_line "^lvs: the verdict of the run of step 3 \(NLE\), inputs unchanged$"
expect_line "^lvs: MISMATCH - the layout 711XX differs from the schematic SS \(1 of 3 nets and"
mismatch=$out
cp 711XX.html "$scratch/mismatch.html"
cp 711XX_files/differences.png "$scratch/mismatch.png" || fail "the kept mismatch has no picture of what differs"
rm 711XX.ext.kept
step korax4
expect_status 1
[ "$(verdict "$mismatch")" = "$(verdict "$out")" ] || fail "the kept mismatch differs from a fresh run's:
$mismatch
--- fresh:
$out"
same_page 711XX.html "$scratch/mismatch.html" || fail "the kept mismatch's page differs from a fresh run's"
cmp -s 711XX_files/differences.png "$scratch/mismatch.png" || fail "the kept mismatch's picture differs from a fresh run's"
wrap sim/711xx.net LVSMOD.21 > 711XX.NET

# Each input of the run changed between the steps, one at a time: the stored verdict is never
# shown, the deck runs again and gives the verdict of the changed input. Only a time stamp
# changed keeps the stored run. The files that the cases change are put back after each.
base=$scratch/base
mkdir "$base"
cp -p 711xx.gds 711XX.NET LVSMOD.21 control.lvs test.lay KITLVS.rul "$base"
cp -p "$scratch/kit/kitlvs.lvs" "$base/kit.lvs"
cp -p "$scratch/kit/layers.lvs" "$base/layers.lvs"
restore() {
  cp -p "$base/711xx.gds" "$base/711XX.NET" "$base/LVSMOD.21" "$base/control.lvs" "$base/KITLVS.rul" .
  cp -p "$base/kit.lvs" "$scratch/kit/kitlvs.lvs"
  cp -p "$base/layers.lvs" "$scratch/kit/layers.lvs"
}
# A KLayout of another version at step 4: the real one, told to report another version, both
# as klayout -v and to the scripts it runs.
mkdir "$scratch/newer"
printf 'class RBA::Application\n  def version\n    "KLayout 0.99.0"\n  end\nend\n' > "$scratch/newer/version.rb"
cat > "$scratch/newer/klayout" <<NEWER
#!/bin/sh
[ "\$*" = -v ] && { echo "KLayout 0.99.0"; exit 0; }
exec "$(command -v klayout)" -rm "$scratch/newer/version.rb" "\$@"
NEWER
chmod +x "$scratch/newer/klayout"

# Step 3 runs once on the inputs as they are; each case starts from the project as it left it.
restore
step KORAX3
[ -s 711XX.ext.kept ] || fail "step 3 kept no comparison"
cp -pR . "$scratch/after3"

# case | what changes between the steps | the runner of korax4 | reused or fresh | lvs verdict
while IFS='|' read -r case change runner expected verdict; do
  case=$(echo "$case" | xargs)
  runner=$(echo "$runner" | xargs)
  expected=$(echo "$expected" | xargs)
  verdict=$(echo "$verdict" | xargs)
  find . -mindepth 1 -delete
  cp -pR "$scratch/after3/." .
  restore
  sh -c "$change"
  # shellcheck disable=SC2086 # the runner is words, or none
  step korax4 $runner
  what="$case, korax4"
  if [ "$expected" = reused ]; then
    expect_line "^lvs: the verdict of the run of step 3 \(NLE\), inputs unchanged$"
    expect_no_line "^  compared with the schematic"
  else
    expect_no_line "inputs unchanged"
    expect_line "^  compared with the schematic +[0-9.]+ s$"
  fi
  expect_line "^lvs: $verdict"
done <<CASES
time stamps only   | touch -d '2001-01-01' 711xx.gds 711XX.NET LVSMOD.21 control.lvs test.lay KITLVS.rul      | | reused | MATCH
layout             | cp 711xxbad.gds 711xx.gds                                                                | | fresh  | MISMATCH
schematic          | sed 's/^R2 MID 0 1K/R2 MID 0 1.5K/' $base/711XX.NET > 711XX.NET                          | | fresh  | MISMATCH
model file         | printf '* R needs no model\r\n' >> LVSMOD.21                                               | | fresh  | MATCH
control.lvs        | printf '* .tol RES R 2%%\r\n' >> control.lvs                                               | | fresh  | MATCH
run file .ext line | printf '* run file\r\n.ext 711xx.ext\r\n.end\r\n' > test.lay                              | | fresh  | MATCH
project deck       | printf '# the same, commented\r\n' >> KITLVS.rul                                           | | fresh  | MATCH
kit deck loaded    | printf '# the same, commented\n' >> $scratch/kit/kitlvs.lvs                                | | fresh  | MATCH
part it includes   | printf '# the same, commented\n' >> $scratch/kit/layers.lvs                                | | fresh  | MATCH
option global thr  | true                                                                                     | taskset -c 0 | fresh | MATCH
KLayout version    | true                                                                                     | env PATH=$scratch/newer:$PATH | fresh | MATCH
kept run damaged   | head -c 2000 711XX.ext.kept > k && mv k 711XX.ext.kept                                    | | fresh  | MATCH
a file of the user | printf 'notes of my own\r\n' > 711XX.ext.kept                                              | | fresh  | MATCH
CASES
restore

# Step 3 with no terminal and 100 columns for its lines, step 4 on a terminal of 80: the verdict
# is shown from the kept database instead of as NLE had it ready for 100 columns, the same.
COLUMNS=100 setsid sh -c "printf '\\r\\r' | KORAX3" < /dev/null > "$scratch/step3" 2>&1
grep -q '^NLE: compared with the schematic as well' "$scratch/step3" || fail "KORAX3 without a terminal kept no comparison"
step korax4
expect_line "^lvs: the verdict of the run of step 3 \(NLE\), inputs unchanged$"
[ "$(verdict "$reused")" = "$(verdict "$out")" ] || fail "the verdict from the kept database differs:
$reused
--- from the database:
$out"
cmp -s 711XX.lvsdb "$scratch/reused.lvsdb" || fail "the 711XX.lvsdb from the kept run differs from a fresh run's"

# What lvs shows or hands over to KLayout leaves nothing behind.
leftovers=$(find "$scratch" -maxdepth 1 -name 'korax-lvs*')
[ -z "$leftovers" ] || fail "lvs left temporary files: $leftovers"

# A step 3 that fails leaves no kept comparison, so that step 4 cannot take one for its own.
step KORAX3
printf 'load "missing.lvs"\r\n' > KITLVS.rul
step KORAX3
expect_line "^NLE: the deck KITLVS.rul loads missing.lvs, which is not found"
[ ! -e 711XX.ext.kept ] || fail "a failed step 3 left 711XX.ext.kept"
[ ! -e 711XX.ext ] || fail "a failed step 3 left 711XX.ext"
restore

finish
