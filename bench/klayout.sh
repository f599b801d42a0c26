#!/bin/sh
# The cost of the DRCAA adapter over KLayout itself: the same kit-style deck
# (tools/klayout/examples/kitdrc.drc) on the same generated layout of tens of megabytes, run
# as DRCAA KIT LAYOUT err and as klayout -b -r kitdrc.drc with the same globals, timed in
# turns (target: the adapter at most 5 % slower). Beside them the adapter with its page for the
# browser (err.html and its pictures) left out, for the cost of the page (target: at most 5 %).
# Figures, not a gate.
# Usage: bench/klayout.sh [COPIES [ROUNDS]]    (COPIES x COPIES flat copies of the demo divider;
#                                              250, about 40 MB; ROUNDS of the three runs, 9)
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
copies=${1:-250}
rounds=${2:-9}
command -v klayout >/dev/null || { echo "klayout is missing (scripts/setup --with-klayout installs it)"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/klayout-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
kit=$source_dir/tools/klayout/examples/kitdrc.drc
cp "$kit" KIT.rul
threads=$(nproc)

# The demo's good layout, copied flat (every shape its own record) on a grid, so that the
# file is large and the check has real work; one copy in a hundred has its pad too close.
cat > big.rb <<'RUBY'
layout = RBA::Layout.new
layout.dbu = 0.001
top = layout.create_cell("BIG")
layers = [[1, 0], [2, 0], [3, 0], [4, 0]].map { |l, d| top.shapes(layout.layer(l, d)) }
poly, rmark, cont, metal = layers
n = $copies.to_i
n.times do |i|
  n.times do |j|
    x = i * 8000
    y = j * 18000
    [0, 3000].each do |dx|
      poly.insert(RBA::Box.new(x + dx, y, x + dx + 1000, y + 14000))
      [1000, 13000].each { |cy| cont.insert(RBA::Box.new(x + dx + 300, y + cy - 200, x + dx + 700, y + cy + 200)) }
    end
    rmark.insert(RBA::Box.new(x - 500, y + 2000, x + 4500, y + 12000))
    near = ((i * n + j) % 100).zero?
    metal.insert(RBA::Box.new(x, y + 12500, x + 1000, y + 13500))
    metal.insert(RBA::Box.new(x + (near ? 1300 : 3000), y + 12500, x + 4000, y + 13500))
    metal.insert(RBA::Box.new(x, y + 500, x + 4000, y + 1500))
  end
end
layout.write("big.gds")
RUBY
klayout -b -r big.rb -rd "copies=$copies"
size=$(du -m big.gds | cut -f1)
echo "layout big.gds: $size MB, $((copies * copies)) copies of the divider"

# Both must find the same errors, or the times compare different work.
"$source_dir/tools/klayout/bin/DRCAA" KIT BIG err > adapter.out
klayout -b -r "$kit" -rd input=big.gds -rd report=plain.lyrdb -rd "thr=$threads" > /dev/null
adapter_total=$(sed -n 's/^DRCAA: \([0-9]*\) errors* in total.*/\1/p' adapter.out)
plain_total=$(klayout -b -r "$source_dir/tools/klayout/tests/reportcheck.rb" -rd report=plain.lyrdb |
  sed -n 's/.*, \([0-9]*\) items$/\1/p')
echo "errors found: DRCAA $adapter_total, klayout -b -r $plain_total"
[ "$adapter_total" = "$plain_total" ] || { echo "the two runs found different errors"; exit 1; }

# The same adapter without its page: a copy of the adapters whose page module copies, draws
# and writes nothing.
cp -r "$source_dir/tools/klayout" nopage
cat >> nopage/scripts/drcpage.rb <<'RUBY'
module Korax
  module Pages
    def self.copy(*) end

    def self.drc(*) end

    class Files
      def commit; end
    end
  end
end
RUBY
page_time=$(sed -n 's/^  err.html drawn  *\([0-9.]*\) s$/\1/p' adapter.out)
echo "the page (err.html and its pictures) drawn in $page_time s by the adapter's own clock"

# The adapter, the adapter without its page and klayout -b -r in turns, so that a machine whose
# load changes meanwhile weighs on all three alike (each run several times over, one after the
# other, a shared machine's load shifts the figures by more than the adapter adds); the medians
# compared. The first round is not counted, so that every file is in the cache.
for round in $(seq 0 "$rounds"); do
  for variant in DRCAA without plain; do
    start=$(date +%s.%N)
    case $variant in
      DRCAA) "$source_dir/tools/klayout/bin/DRCAA" KIT BIG err > /dev/null ;;
      without) nopage/bin/DRCAA KIT BIG err > /dev/null ;;
      plain) klayout -b -r "$kit" -rd input=big.gds -rd report=plain.lyrdb -rd "thr=$threads" > /dev/null ;;
    esac
    [ "$round" -eq 0 ] || echo "$variant $(date +%s.%N) $start"
  done
done > turns.txt

python3 - turns.txt <<'PY'
import statistics, sys
times = {}
for line in open(sys.argv[1]):
    variant, end, start = line.split()
    times.setdefault(variant, []).append(float(end) - float(start))
adapter, without, plain = (statistics.median(times[v]) for v in ("DRCAA", "without", "plain"))
print(f"DRCAA {adapter:.2f} s, klayout -b -r {plain:.2f} s (medians of {len(times['DRCAA'])} runs in turns): "
      f"the adapter takes {(adapter / plain - 1) * 100:+.1f} % (target: at most +5 %)")
print(f"DRCAA without its page {without:.2f} s: the page takes {(adapter / without - 1) * 100:+.1f} % "
      f"(target: at most +5 %), the rest of the adapter {(without / plain - 1) * 100:+.1f} %")
PY
