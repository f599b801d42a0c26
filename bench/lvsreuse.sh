#!/bin/sh
# Steps 3 and 4 with a kit's LVS deck against one run of that deck by hand: KORAX3 (NLE runs the
# deck whole and keeps its comparison) followed by korax4 (lvs shows the kept verdict), timed
# side by side with klayout -b -r on the same deck, layout and schematic, with hyperfine
# (target: steps 3 and 4 at most 1.2 times the run by hand). Two decks whose run takes some
# seconds: the demo kit's (tools/klayout/examples/kitlvs.lvs) on a generated layout of many
# pieces, and on the demo cell a deck that takes in the demo kit's and derives four hundred
# layers besides, as a kit's deck takes seconds on one standard cell. Figures, not a gate.
# Usage: bench/lvsreuse.sh [BUILD_DIR [COPIES]]   (COPIES x COPIES flat copies of the demo
#                                                  divider; 30 by default, about 20 MB)
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build/default}" && pwd)
copies=${2:-30}
command -v hyperfine >/dev/null || { echo "hyperfine is missing (scripts/setup installs it)"; exit 1; }
command -v klayout >/dev/null || { echo "klayout is missing (scripts/setup --with-klayout installs it)"; exit 1; }
for program in KORAX3 korax4; do
  [ -x "$build/bin/$program" ] || { echo "$program is missing in $build/bin (build it first)"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/lvsreuse-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
kit=$source_dir/tools/klayout/examples/kitlvs.lvs
threads=$(nproc)
PATH="$source_dir/tools/klayout/bin:$build/bin:$PATH"
export PATH

# The demo divider (IN - R1 - MID - R2 - OUT, 1 kOhm each) copied flat on a grid, every net
# labelled with its own name, each shape drawn as many overlapping slices, as layouts made of
# many pieces have it (the deck's work is in merging and connecting them, as a kit's is in its
# layers, more than in comparing); and the schematic of the same: BIG.NET as korax1 wraps one
# (for the steps, subcircuit SS), big.cir with the circuit named as the layout (by hand).
cat > big.rb <<'RUBY'
layout = RBA::Layout.new
layout.dbu = 0.001
top = layout.create_cell("BIG")
poly, rmark, cont, metal = [[1, 0], [2, 0], [3, 0], [4, 0]].map { |l, d| top.shapes(layout.layer(l, d)) }
n = $copies.to_i
slice = 100
sliced = lambda do |shapes, x1, y1, x2, y2|
  if x2 - x1 >= y2 - y1
    x1.step(x2 - slice, slice) { |x| shapes.insert(RBA::Box.new(x, y1, [x + 2 * slice, x2].min, y2)) }
  else
    y1.step(y2 - slice, slice) { |y| shapes.insert(RBA::Box.new(x1, y, x2, [y + 2 * slice, y2].min)) }
  end
end
resistors = []
n.times do |i|
  n.times do |j|
    x = i * 8000
    y = j * 18000
    [0, 3000].each do |dx|
      sliced.call(poly, x + dx, y, x + dx + 1000, y + 14000)
      [1000, 13000].each { |cy| cont.insert(RBA::Box.new(x + dx + 300, y + cy - 200, x + dx + 700, y + cy + 200)) }
    end
    rmark.insert(RBA::Box.new(x - 500, y + 2000, x + 4500, y + 12000))
    sliced.call(metal, x, y + 12500, x + 1000, y + 13500)
    sliced.call(metal, x + 3000, y + 12500, x + 4000, y + 13500)
    sliced.call(metal, x, y + 500, x + 4000, y + 1500)
    name = "#{i}_#{j}"
    metal.insert(RBA::Text.new("IN#{name}", RBA::Trans.new(x + 500, y + 13000)))
    metal.insert(RBA::Text.new("OUT#{name}", RBA::Trans.new(x + 3500, y + 13000)))
    metal.insert(RBA::Text.new("MID#{name}", RBA::Trans.new(x + 2000, y + 1000)))
    resistors << "R#{name}A IN#{name} MID#{name} 1K" << "R#{name}B MID#{name} OUT#{name} 1K"
  end
end
layout.write("big.gds")
File.write("BIG.NET", (["DIVIDERS", ".INC LVSMOD.21", ".SUBCKT SS"] + resistors + [".ENDS", ".END"]).join("\r\n") + "\r\n")
File.write("big.cir", (["* dividers", ".SUBCKT BIG"] + resistors + [".ENDS"]).join("\n") + "\n")
RUBY
klayout -b -r big.rb -rd "copies=$copies"
printf '* LVS models: none needed for resistors\r\n' > LVSMOD.21
printf 'load "%s"\r\n' "$kit" > KITLVS.rul
printf '.deck KITLVS\r\n.end\r\n' > control.lvs
printf '* run file\r\n.ext layout.ext\r\n.end\r\n' > test.lay
printf 'KITLVS\r\n' > nlrdes.rul
printf 'BIG\r\n' > layout.chk
echo "layout big.gds: $(du -m big.gds | cut -f1) MB, $((copies * copies * 2)) resistors"

cat > matched.rb <<'RUBY'
database = RBA::LayoutVsSchematic.new
database.read($lvsdb)
all = true
database.xref.each_circuit_pair { |pair| all &&= pair.status == RBA::NetlistCrossReference::Match }
puts all ? "MATCH" : "MISMATCH"
RUBY

# measure WHAT DECK LAYOUT SCHEMATIC: steps 3 and 4 in the project (its KITLVS.rul, control.lvs,
# memory files and schematic in place) against klayout -b -r DECK on LAYOUT and SCHEMATIC.
# Both must reach the same verdict, or the times compare different work; the steps must take
# the verdict from step 3.
measure() {
  what=$1 deck=$2 layout=$3 schematic=$4
  by_hand="klayout -b -r $deck -rd input=$layout -rd schematic=$schematic -rd report=plain.lvsdb -rd thr=$threads"
  printf '\r\r' | KORAX3 > step3.out && korax4 > step4.out
  grep -q '^NLE: compared with the schematic as well' step3.out || { cat step3.out; echo "NLE kept no comparison"; exit 1; }
  grep -q '^lvs: the verdict of the run of step 3' step4.out || { cat step4.out; echo "lvs ran the deck again"; exit 1; }
  grep -q '^lvs: MATCH' step4.out || { cat step4.out; echo "the steps do not match"; exit 1; }
  $by_hand > /dev/null
  plain=$(klayout -b -r matched.rb -rd lvsdb=plain.lvsdb)
  [ "$plain" = MATCH ] || { echo "the run by hand does not match"; exit 1; }
  hyperfine --warmup 1 --runs 5 --export-json times.json \
    --command-name "steps 3 and 4" "printf '\r\r' | KORAX3 > /dev/null && korax4 > /dev/null" \
    --command-name "klayout -b -r" "$by_hand > /dev/null" \
    --command-name "korax4 alone" "korax4 > /dev/null"
  python3 - times.json "$what" <<'PY'
import json, sys
runs = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
steps, plain, step4 = (runs[name]["mean"] for name in ("steps 3 and 4", "klayout -b -r", "korax4 alone"))
print(f"{sys.argv[2]}: steps 3 and 4 {steps:.2f} s (korax4 {step4:.2f} s of it), klayout -b -r {plain:.2f} s: "
      f"{steps / plain:.2f} times the run by hand (target: at most 1.2)")
PY
}

# ratio WHAT WITHOUT WITH [STEP]: step 4 (or STEP) without the second comparison, by netgen, and
# with it, timed in turns (a warm-up, then ten rounds of the one and the other; medians), since
# on a shared machine the load moves runs made one after the other by more than netgen adds
# (target for step 4: at most 1.1 times).
ratio() {
  python3 - "$1" "${4:-step 4}" "$2 > /dev/null" "$3 > /dev/null" <<'PY'
import statistics, subprocess, sys, time
what, step, commands = sys.argv[1], sys.argv[2], sys.argv[3:]
times = {command: [] for command in commands}
for round in range(11):
    for command in commands:
        start = time.perf_counter()
        subprocess.run(command, shell=True, check=True)
        if round:
            times[command].append(time.perf_counter() - start)
without, with_netgen = (statistics.median(times[command]) for command in commands)
target = "target: at most 1.1" if step == "step 4" else "a figure"
print(f"{what}: {step} {without:.3f} s, with netgen {with_netgen:.3f} s (medians of 10 in turns): "
      f"{with_netgen / without:.2f} times ({target})")
PY
}

# second WHAT: korax4 on the kept run of step 3, without the second comparison (the project as
# measure left it) and with it, in a copy of the project whose control.lvs asks for it and whose
# step 3 is run again there (control.lvs and the paths are bound in the kept run); then step 3
# itself, which makes netgen's comparison for the kept run.
second() {
  with="../with-netgen.$$"
  cp -r . "$with"
  (
    cd "$with"
    printf '.deck KITLVS\r\n.netgen\r\n.end\r\n' > control.lvs
    printf '\r\r' | KORAX3 > /dev/null && korax4 > step4.out
    grep -q '^lvs: netgen agrees' step4.out || { cat step4.out; echo "netgen does not agree"; exit 1; }
    grep -q '^lvs: the verdict of the run of step 3' step4.out || { cat step4.out; echo "lvs ran the deck again"; exit 1; }
  ) || exit 1
  ratio "$1" "cd . && korax4" "cd $with && korax4"
  ratio "$1" "printf '\r\r' | KORAX3" "cd $with && printf '\r\r' | KORAX3" "step 3"
  rm -rf "$with"
}

measure "the kit deck on big.gds" "$kit" big.gds big.cir
second "the kit deck on big.gds, kept"

# One cell, the demo divider, and a kit deck heavy on derived layers, as a kit's deck is on a
# standard cell: the demo kit's deck taken in by an include line, then four hundred layers
# derived the way kits derive their device and check layers.
mkdir cell
cd cell
"$source_dir/tools/klayout/make-demo" . > /dev/null
cat > heavy.lvs <<DECK
# %include $kit
poly = input(1, 0)
metal = input(4, 0)
400.times { |i| ((poly.sized(0.001 * (i % 7 + 1)) ^ metal) - poly).merged.count }
DECK
printf 'load "heavy.lvs"\r\n' > KITLVS.rul
printf '.deck KITLVS\r\n.end\r\n' > control.lvs
printf 'KITLVS\r\n' > nlrdes.rul
printf '711XX\r\n' > layout.chk
sed 's/\r$//' sim/711xx.net | awk 'NR == 1 { print; print ".INC LVSMOD.21"; print ".SUBCKT SS"; next }
  NR > 3 && toupper($0) != ".END" { print } END { print ".ENDS"; print ".END" }' > 711XX.NET
printf '* divider\n.SUBCKT 711XX IN MID 0\nR1 IN MID 1K\nR2 MID 0 1K\n.ENDS\n' > 711xx.cir
cp ../matched.rb .
measure "the demo cell with a deck heavy on layers" heavy.lvs 711xx.gds 711xx.cir
second "the demo cell with a deck heavy on layers, kept"

# Step 4 of the built-in comparison: the demo divider, and a sky130-shaped inverter whose
# extraction and kit netlist are the tests' (tools/klayout/tests/netgen).
mkdir ../demo
cd ../demo
"$source_dir/tools/klayout/make-demo" . > /dev/null
sed 's/\r$//' sim/711xx.net | awk 'NR == 1 { print; print ".INC LVSMOD.21"; print ".SUBCKT SS"; next }
  NR > 3 && toupper($0) != ".END" { print } END { print ".ENDS"; print ".END" }' > 711XX.NET
NLE 700NLE 711XX 711XX > /dev/null
printf '* run file\r\n.ext 711XX.ext\r\n.end\r\n' > test.lay
grep -v '^\.netgen' control.lvs > plain.lvs
ratio "the demo divider" "lvs plain.lvs 711XX.NET test.lay" "lvs control.lvs 711XX.NET test.lay"
fixtures=$source_dir/tools/klayout/tests/netgen
cp -r "$fixtures/inv.ext" "$fixtures/inv.cir" "$fixtures/cells" .
printf '* run file\r\n.ext inv.ext\r\n.end\r\n' > inv.lay
printf '.sch inv.cir\r\n.subckt sky130_fd_sc_hd__inv_1\r\n.end\r\n' > inv.lvs
printf '.sch inv.cir\r\n.subckt sky130_fd_sc_hd__inv_1\r\n.netgen\r\n.end\r\n' > invng.lvs
ratio "the sky130-shaped inverter" "lvs inv.lvs inv.cir inv.lay" "lvs invng.lvs inv.cir inv.lay"
