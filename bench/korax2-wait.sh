#!/bin/sh
# The CPU time korax2 uses while it waits 3 seconds at its first question, next to the wall time
# of that wait (target: under 1 % of one core). The program runs in a pseudo-terminal driven by
# ptydrive, the end-to-end tests' driver. Figures, not a gate.
# Usage: bench/korax2-wait.sh [BUILD_DIR]    (default: build/default, built when missing)
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source_dir/build/default}
if [ ! -x "$build/bin/korax2" ] || [ ! -x "$build/bin/ptydrive" ]; then
  [ $# -eq 0 ] || { echo "korax2 and ptydrive are missing in $build"; exit 1; }
  (cd "$source_dir" && cmake --preset default >/dev/null && cmake --build --preset default >/dev/null)
fi
build=$(cd "$build" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/korax2-wait.XXXXXX")
trap 'rm -rf "$work"' EXIT

figures=$("$build/bin/ptydrive" --cd "$work" 'wait=[Y] or N?' idle hold=3000 'type=\e' end \
  -- "$build/bin/korax2")
echo "$figures" | grep -q '^end: exit status 0$' || { echo "korax2 did not end as expected:"; echo "$figures"; exit 1; }
echo "$figures" | sed -n 's/^hold: wall \([0-9.e+-]*\) ms, cpu \([0-9.e+-]*\) ms, \([0-9.e+-]*\) % of one core$/\1 \2 \3/p' |
  awk '{ printf "korax2 waiting at a question: %.0f ms wall, %.3f ms CPU = %.4f %% of one core (target: under 1 %%)\n", $1, $2, $3 }'
