#!/bin/sh
# A whole scripted korax2 run (three Enters from a pipe, the stand-in DRC program run through the
# command interpreter) next to a shell script that writes the same batch file and runs the same
# tool, timed side by side with hyperfine (target: at most 1.5 times the script's time), and the
# peak memory of a korax2 run (target: under 8 MiB). Figures, not a gate.
# Usage: bench/korax2.sh [BUILD_DIR]    (default: build/default, built when missing)
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source_dir/build/default}
if [ ! -x "$build/bin/korax2" ]; then
  [ $# -eq 0 ] || { echo "korax2 is missing in $build"; exit 1; }
  (cd "$source_dir" && cmake --preset default >/dev/null && cmake --build --preset default >/dev/null)
fi
build=$(cd "$build" && pwd)
command -v hyperfine >/dev/null || { echo "hyperfine is missing (scripts/setup installs it)"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/korax2-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/project"
cd "$work/project"
PATH="$source_dir/tests/e2e/tools:$build/bin:$PATH"
export PATH
unset COMSPEC

cat > "$work/drc-script" <<'SH'
#!/bin/sh
printf 'DRCAA 700DRC 711XX err\r\n' > K_ORAX2.BAT
DRCAA 700DRC 711XX err
SH
printf 'YYY' > "$work/keys"

hyperfine --warmup 3 --runs 30 --export-json "$work/times.json" \
  --command-name korax2 "korax2 < $work/keys > /dev/null" \
  --command-name script "sh $work/drc-script > /dev/null"

[ "$(cat K_ORAX2.BAT)" = "$(printf 'DRCAA 700DRC 711XX err\r')" ] || { echo "korax2 wrote another batch file"; exit 1; }
rm K_ORAX2.BAT
korax2 < "$work/keys" > /dev/null
[ "$(cat K_ORAX2.BAT)" = "$(printf 'DRCAA 700DRC 711XX err\r')" ] || { echo "korax2 did not write its batch file"; exit 1; }

medians=$(sed -n 's/.*"median": *\([0-9.e-]*\).*/\1/p' "$work/times.json" | tr '\n' ' ')
echo "$medians" | awk '{ printf "korax2 / script, ratio of medians: %.2f (target: at most 1.5)\n", $1 / $2 }'

peak=$(/usr/bin/time -f %M korax2 < "$work/keys" 2>&1 > /dev/null | tail -n 1)
echo "peak memory of a korax2 run (its largest child included): ${peak} KiB (target: under 8192 KiB)"
