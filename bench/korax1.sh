#!/bin/sh
# One whole korax1 run (input scripted) on a P-Spice netlist of 998 lines, next to sed doing the
# same rewrite into a file that it then syncs to disk, as the replace of the wrapped netlist does.
# Prints the ratio of the medians (target: at most 3) and the peak memory of a run (target: under
# 8 MiB). Figures, not a gate.
# Usage: bench/korax1.sh [BUILD_DIR]
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source_dir/build/default}
[ -x "$build/bin/korax1" ] || { echo "build korax1 first (cmake --build --preset default)"; exit 1; }
build=$(cd "$build" && pwd)
command -v hyperfine >/dev/null || { echo "hyperfine is missing (scripts/setup installs it)"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/korax1-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/project" "$work/sim"
awk 'BEGIN { printf "BENCH NETLIST\r\n* header line 2\r\n* header line 3\r\n"
  for (i = 4; i <= 998; i++) printf "R%d N%d N%d 1K\r\n", i, i, i + 1 }' \
  > "$work/sim/big.net"
printf '%s\r\n' "$work/sim/big.net" > "$work/project/P_SPICE.NET"
printf 'lvsmod.21\r\n' > "$work/project/LVSMODEL.FIL"
cd "$work/project"

cat > "$work/sed-rewrite" <<'SH'
#!/bin/sh
sed -e '2s/.*/.INC LVSMOD.21\r/' -e '3s/.*/.SUBCKT SS\r/' -e '$a .ENDS\r' -e '$a .END\r' \
  "$1" > .BIG.NET.new && sync .BIG.NET.new && mv .BIG.NET.new BIG.NET
SH
chmod +x "$work/sed-rewrite"

PATH="$build/bin:$PATH" hyperfine --warmup 3 --runs 30 --export-json "$work/times.json" \
  --command-name korax1 "sh -c 'printf YY | korax1 > /dev/null'" \
  --command-name sed "$work/sed-rewrite $work/sim/big.net"

[ "$(wc -l < BIG.NET)" -eq 1000 ] || { echo "korax1 did not write 1000 lines"; exit 1; }

medians=$(sed -n 's/.*"median": *\([0-9.e-]*\).*/\1/p' "$work/times.json" | tr '\n' ' ')
echo "$medians" | awk '{ printf "korax1 / sed, ratio of medians: %.2f (target: at most 3)\n", $1 / $2 }'

peak=$(PATH="$build/bin:$PATH" /usr/bin/time -f %M sh -c 'printf YY | korax1 > /dev/null' 2>&1 | tail -n 1)
echo "peak memory of a korax1 run (the sh around it included): ${peak} KiB (target: under 8192 KiB)"
