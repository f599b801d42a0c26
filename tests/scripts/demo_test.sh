#!/bin/sh
# scripts/demo with a stand-in build tool: it shows a short line per stage and per quarter of the
# build, the build's full output only when the build fails, and leaves no temporary file behind.
# The stand-in tools of the demo are used and the demo's shell is /bin/true, so it ends at once.
# Usage: demo_test.sh SOURCE_DIR
set -eu
source=$(readlink -f "$1")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korax-demo-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*"; echo "--- output:"; cat "$scratch/out"; echo "--- errors:"; cat "$scratch/err"; exit 1; }

# The build tool: configures quietly, builds as the BUILD variable says.
mkdir "$scratch/bin" "$scratch/tmp"
cat > "$scratch/bin/cmake" <<'TOOL'
#!/bin/sh
# A configure talks at length, as the real one does: a demo that stops reading it breaks it.
[ "$1" = "--build" ] || { seq 1 20000 | sed 's/^/-- Looking for feature /'; echo "-- Configuring done"; exit 0; }
case $BUILD in
  done) echo "ninja: no work to do." ;;
  fine) echo "[0/2] Re-checking globbed directories..."
        for n in 1 2 3 4 5 6 7 8; do echo "[$n/8] Building object $n.o"; done ;;
  fails) echo "[1/8] Building object 1.o"; echo "FAILED: object 2.o"
         echo "two.cpp:3:1: error: expected ';'"; exit 1 ;;
esac
TOOL
chmod +x "$scratch/bin/cmake"

# A copy of the scripts and tools without a build folder, so that the demo configures too.
mkdir "$scratch/source"
cp -R "$source/scripts" "$source/tools" "$scratch/source/"

demo() {
  rm -rf "$scratch/source/build"
  BUILD=$1 TMPDIR=$scratch/tmp SHELL=/bin/true PATH="$scratch/bin:$PATH" \
    sh "$scratch/source/scripts/demo" --stand-ins "$scratch/project-$1" < /dev/null > "$scratch/out" 2> "$scratch/err"
}

demo fine || fail "the demo ended with status $?"
grep -q '^demo: building the programs' "$scratch/out" || fail "no line on the build"
[ "$(grep '^demo: built' "$scratch/out")" = "demo: built 2 of 8 steps
demo: built 4 of 8 steps
demo: built 6 of 8 steps
demo: built 8 of 8 steps" ] || fail "not one line at each quarter of the build"
! grep -q -e 'Building object' -e 'Looking for feature' "$scratch/out" "$scratch/err" || fail "the build's own lines were shown"
[ -f "$scratch/project-fine/P_SPICE.NET" ] || fail "the demo project was not filled"
[ -z "$(ls -A "$scratch/tmp")" ] || fail "temporary files left behind: $(ls "$scratch/tmp")"

demo done || fail "the demo ended with status $?"
grep -q '^demo: the build is up to date$' "$scratch/out" || fail "no line for a build with nothing to do"

if demo fails; then fail "a failed build ended the demo with status 0"; fi
grep -q "^two.cpp:3:1: error: expected ';'" "$scratch/err" && grep -q '^FAILED: object 2.o' "$scratch/err" ||
  fail "the failed build's output was not shown"
grep -q '^demo: the build failed' "$scratch/err" || fail "no line that the build failed"
[ ! -e "$scratch/project-fails" ] || fail "a demo project was made after the failed build"
[ -z "$(ls -A "$scratch/tmp")" ] || fail "temporary files left behind: $(ls "$scratch/tmp")"
echo "the demo reports its stages, and the build's output only when it fails"
