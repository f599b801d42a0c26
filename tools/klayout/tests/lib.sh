# Shared by the KLayout adapter tests (sourced): a scratch directory of the test's own, the
# skip when KLayout is absent, and checks that count failures instead of stopping at the first.
# The caller sets tools (tools/klayout of the source tree) before sourcing.
set -u

if ! command -v klayout >/dev/null 2>&1; then
  if [ -n "${CI:-}" ]; then
    echo "FAIL: klayout is not installed, and CI must run the KLayout adapter tests" >&2
    exit 1
  fi
  echo "SKIP: klayout is not installed (apt-get install klayout); the adapters need it to run"
  exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/korax-klayout-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# Everything the tools write, temporary files included, stays in the scratch directory.
export HOME="$scratch" TMPDIR="$scratch"
PATH="${tools:?set by the caller}/bin:$PATH"
export PATH
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# run DESCRIPTION COMMAND...: runs the command, keeping its status in status and its standard
# output and error output, in order, in out.
run() {
  what=$1
  shift
  "$@" > "$scratch/out" 2>&1
  status=$?
  out=$(cat "$scratch/out")
}

expect_status() {
  [ "$status" -eq "$1" ] || fail "$what: status $status, expected $1; output:
$out"
}

# expect_line PATTERN: some output line matches the extended regular expression.
expect_line() {
  printf '%s\n' "$out" | grep -Eq -- "$1" || fail "$what: no line matches /$1/; output:
$out"
}

expect_no_line() {
  if printf '%s\n' "$out" | grep -Eq -- "$1"; then
    fail "$what: a line matches /$1/; output:
$out"
  fi
}

# Ends the test unless each of the programs is built in the directory programs: skipped with
# the reason (status 77), or failed under CI, where everything must run.
# Usage: require_programs WHY PROGRAM...
require_programs() {
  why=$1
  shift
  for program do
    if [ ! -x "$programs/$program" ]; then
      if [ -n "${CI:-}" ]; then
        echo "FAIL: $programs/$program is not built" >&2
        exit 1
      fi
      echo "SKIP: $programs/$program is not built; $why"
      exit 77
    fi
  done
}

# A fresh demo project made by make-demo; prints its path.
new_project() {
  project=$(mktemp -d "$scratch/project.XXXXXX")
  "$tools/make-demo" "$project" || { echo "make-demo failed" >&2; exit 1; }
  echo "$project"
}

# keep_earlier: what each adapter leaves after a good run in the demo project that is the current
# directory (with 711XX.NET and test.lay in place), made once; earlier puts it back, so that a
# case can check that a run takes an earlier run's results away without three KLayout runs.
keep_earlier() {
  DRCAA 700DRC 711XX err > /dev/null 2>&1 || fail "DRCAA on the demo layout"
  NLE 700NLE 711XX 711XX > /dev/null 2>&1 || fail "NLE on the demo layout"
  lvs control.lvs 711XX.net test.lay > /dev/null 2>&1 || fail "lvs on the demo layout"
  rm -rf "$scratch/earlier"
  cp -pR . "$scratch/earlier"
}
earlier() {
  cp -pR "$scratch/earlier/." .
}

# The schematic as korax1 wraps one whose lines 2 and 3 are comments (line 1 kept, the include,
# .SUBCKT SS, lines 4 on without the schematic's own closing .END, .ENDS, .END, CR LF), written
# without the programs so that these tests need only the adapters.
wrap() {
  awk -v model="$2" 'BEGIN { ORS = "\r\n" } { sub(/\r$/, ""); line[NR] = $0 }
    END {
      last = NR
      while (last > 1 && line[last] ~ /^[ \t]*(\*.*)?$/) last--
      if (last > 1 && tolower(line[last]) !~ /^[ \t]*\.end[ \t]*$/) last = 0
      print line[1]; print ".INC " model; print ".SUBCKT SS"
      for (i = 4; i <= NR; i++) if (i != last) print line[i]
      print ".ENDS"; print ".END"
    }' "$1"
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

# Ends the test unless netgen-lvs is installed: skipped with the reason (status 77), or failed
# under CI, where everything must run.
require_netgen() {
  command -v netgen-lvs >/dev/null 2>&1 && return 0
  [ -z "${CI:-}" ] || { echo "FAIL: netgen-lvs is not installed, and CI must run the netgen tests" >&2; exit 1; }
  echo "SKIP: netgen-lvs is not installed (apt-get install netgen-lvs)"
  exit 77
}

# klayout_without_batch DIR: a klayout in DIR that answers -v as the real one does but fails to
# run anything, so that a run it serves proves KLayout was never started. Started, it keeps a
# copy of the current directory as it found it in DIR/at-start: what was there when KLayout
# started, which the starter may change after KLayout failed.
klayout_without_batch() {
  mkdir -p "$1"
  cat > "$1/klayout" <<NOBATCH
#!/bin/sh
[ "\$*" = -v ] && exec "$(command -v klayout)" -v
"$(command -v rm)" -rf "$1/at-start"
"$(command -v cp)" -pR . "$1/at-start"
echo "klayout was started: \$*"
exit 3
NOBATCH
  chmod +x "$1/klayout"
}

# kit_deck DIR: the demo kit installed in DIR, outside the project, as a kit user has it: its
# deck in two parts, the way kits split theirs (kitlvs.lvs includes a part of its own).
kit_deck() {
  mkdir -p "$1"
  { printf '# %%include layers.lvs\n'; cat "$tools/examples/kitlvs.lvs"; } > "$1/kitlvs.lvs"
  printf 'log("demo kit: the layers part")\n' > "$1/layers.lvs"
}

# kit_setup compared|left-out: a kit's netgen setup file for the demo kit's resistor against a
# bare R card: the value compared, or left out (so that netgen matches what KLayout's
# comparison finds to differ).
kit_setup() {
  class=DEMO_PR__RES_POLY_HIGH_SHEET_100
  printf 'permute default\nequate classes {-circuit1 %s} {-circuit2 r}\n' "$class"
  for side in "-circuit1 $class" "-circuit2 r"; do
    printf 'property {%s} series disable\nproperty {%s} parallel disable\n' "$side" "$side"
    case $1 in
      compared) printf 'property {%s} tolerance {value 1e-06}\n' "$side" ;;
      left-out) printf 'property {%s} delete value\n' "$side" ;;
    esac
  done
}
