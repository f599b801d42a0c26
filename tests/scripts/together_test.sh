#!/bin/sh
# scripts/together, which runs the builds and the test runs of scripts/test at the same time: each
# command's output shown whole, never mixed with another's, however they interleave in time; a
# failing command named after its output while the others still run to their end; and the
# status 1 whenever any command failed, so that a failure cannot pass as success.
# Usage: together_test.sh SOURCE_DIR
set -eu
together=$(readlink -f "$1")/scripts/together
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korax-together-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; echo "--- output:"; cat "$scratch/out"; failures=$((failures + 1)); }

# Three commands whose lines alternate in time, one of which fails at its end.
# shellcheck disable=SC2016 # the commands' own variables
commands='for n in 1 2 3; do echo "a$n"; sleep 0.2; done
sleep 0.1; for n in 1 2 3; do echo "b$n"; sleep 0.2; done; echo "b failed" >&2; exit 3
sleep 0.05; for n in 1 2 3; do echo "c$n"; sleep 0.2; done'
# jobs | status | the output with the lines of each command in a row
while IFS='|' read -r jobs expected; do
  status=0
  printf '%s\n' "$commands" | "$together" -j "$jobs" > "$scratch/out" 2>&1 || status=$?
  [ "$status" -eq "$expected" ] || fail "-j $jobs: status $status, expected $expected"
  for command in a b c; do
    grep -n "^${command}[0-9]\$" "$scratch/out" | cut -d: -f1 | tr '\n' ' ' > "$scratch/rows"
    first=$(cut -d' ' -f1 "$scratch/rows")
    [ "$(cat "$scratch/rows")" = "$first $((first + 1)) $((first + 2)) " ] ||
      fail "-j $jobs: the lines of command $command are not together"
  done
  grep -A1 '^b3$' "$scratch/out" | grep -q '^b failed$' || fail "-j $jobs: the error output of b is not in its place"
  grep -A2 '^b3$' "$scratch/out" | grep -q '^FAILED (status 3): sleep 0.1; ' ||
    fail "-j $jobs: the failure of b is not named after its output"
  [ "$(grep -c '^FAILED' "$scratch/out")" -eq 1 ] || fail "-j $jobs: not one failure named"
done <<'CASES'
3|1
1|1
CASES

printf 'true\n\ntrue\n' | "$together" > "$scratch/out" 2>&1 || fail "commands that succeed: status $?"
[ ! -s "$scratch/out" ] || fail "commands that succeed and say nothing: output shown"

[ "$failures" -eq 0 ] || exit 1
echo "all checks passed"
