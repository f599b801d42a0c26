#!/bin/sh
# Builds the Debian packages from a finished build tree as the README says, checks them as a
# Debian user would (lintian, stripped programs, compressed manuals, dependencies, description),
# installs them into a scratch root with dpkg and runs the steps there: korax alone with a
# stand-in tool on PATH, then with korax-klayout, whose tools the steps must reach with no PATH
# set for them, or say in one line what is missing. Removing both must leave nothing behind.
# Usage: deb_test.sh BUILD_DIR SOURCE_DIR VERSION
set -eu
build=$(readlink -f "$1")
source=$(readlink -f "$2")
version=$3
command -v dpkg >/dev/null || { echo "dpkg is missing: the package test needs a Debian system"; exit 77; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/korax-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*"; exit 1; }

# --- building: in the build tree's packages/, nothing written into the source tree
sourcestate() { git -C "$source" status --porcelain --untracked-files=all 2>/dev/null || true; }
before=$(sourcestate)
(cd "$source" && cpack --config "$build/CPackConfig.cmake" -G DEB) > "$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack failed"; }
[ "$(sourcestate)" = "$before" ] || { sourcestate; fail "building the packages changed the source tree"; }
korax=$build/packages/korax_${version}_$(dpkg --print-architecture).deb
klayout=$build/packages/korax-klayout_${version}_all.deb
[ -f "$korax" ] && [ -f "$klayout" ] || fail "the packages are not in $build/packages"
echo "built $(basename "$korax") and $(basename "$klayout")"

# --- what is in them
unpacked=$scratch/unpacked
dpkg-deb -x "$korax" "$unpacked"
dpkg-deb -x "$klayout" "$unpacked"
for name in korax1 korax2 korax3 korax4 korax-command; do
  program=$unpacked/usr/bin/$name
  [ -x "$program" ] || fail "$name missing from the package"
  # Stripped: no symbol table, no debugging sections.
  if readelf -S -W "$program" | grep -q -E ' \.(symtab|debug_[a-z]+) '; then
    fail "$name is not stripped"
  fi
done
for page in man7/korax.7 man7/korax-klayout.7 man1/korax2.1 man1/KORAX2.1 man1/korax-command.1; do
  gzip -t "$unpacked/usr/share/man/$page.gz" 2>/dev/null || fail "manual page $page.gz missing or not compressed"
done
[ -z "$(find "$unpacked/usr/share/man" -type f ! -name '*.gz')" ] || fail "uncompressed manual pages"
for package in korax korax-klayout; do
  [ -s "$unpacked/usr/share/doc/$package/copyright" ] || fail "$package has no copyright file"
  zcat "$unpacked/usr/share/doc/$package/changelog.gz" | head -n 1 | grep -q -F "korax ($version) " ||
    fail "the changelog of $package does not start with this version"
done

# Depends as the programs need it: nothing for static programs, the shared libraries otherwise.
depends=$(dpkg-deb --field "$korax" Depends)
if file -L "$unpacked/usr/bin/korax2" | grep -q 'static-pie linked\|statically linked'; then
  [ -z "$depends" ] || fail "static programs, yet the package depends on: $depends"
else
  echo "$depends" | grep -q 'libc6' || fail "dynamic programs, yet the package depends on: '$depends'"
fi
dpkg-deb --field "$klayout" Depends | grep -q -x -F "klayout, korax (= $version)" ||
  fail "korax-klayout depends on: $(dpkg-deb --field "$klayout" Depends)"
# A description of a synopsis line and an extended text, each line of it indented.
for deb in "$korax" "$klayout"; do
  dpkg-deb --field "$deb" Description > "$scratch/description"
  [ "$(wc -l < "$scratch/description")" -ge 3 ] || fail "$(basename "$deb"): no extended description"
  awk 'NR > 1 && (!/^ / || length > 80) { bad = 1 } END { exit bad }' "$scratch/description" ||
    fail "$(basename "$deb"): malformed description"
done

if command -v lintian >/dev/null; then
  # Errors and warnings fail; the informational tags are shown.
  lintian --pedantic --fail-on error,warning "$korax" "$klayout" 2> "$scratch/lintian.err" ||
    { cat "$scratch/lintian.err"; fail "lintian found faults in the packages"; }
else
  echo "lintian is not installed: the packages were not linted"
fi

# --- installed into a scratch root
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: > "$root/var/lib/dpkg/status"
: > "$root/var/lib/dpkg/available"
# The scratch root has no libc or klayout of its own to satisfy the dependencies: the programs
# run with the machine's.
dpkgroot() { dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless "$@" > "$scratch/dpkg.log" 2>&1 ||
  { cat "$scratch/dpkg.log"; fail "dpkg $* failed"; }; }
dpkgroot -i "$korax"
for name in korax1 KORAX1 korax2 KORAX2 korax3 KORAX3 korax4 KORAX4; do
  [ -x "$root/usr/bin/$name" ] || fail "$name is not installed"
done

# korax alone: the tool is found on PATH.
project=$scratch/standin
mkdir -p "$project" "$scratch/tools"
cp "$source/tools/standins/DRCAA" "$scratch/tools/"
(cd "$project" && env -u COMSPEC PATH="$root/usr/bin:$scratch/tools:/usr/bin:/bin" \
  sh -c "printf 'YYY' | korax2 > out.txt")
printf 'DRCAA 700DRC 711XX err\r\n' | cmp - "$project/K_ORAX2.BAT"
grep -q 'DRCAA stand-in: design rules 700DRC.rul, layout 711XX' "$project/out.txt" ||
  { cat "$project/out.txt"; fail "the DRC stand-in did not run"; }

# With korax-klayout: the whole flow on the defaults reaches the real tools, with a volume
# manager's lvs early on PATH and no folder of the adapters on it.
dpkgroot -i "$klayout"
if command -v klayout >/dev/null; then
  project=$scratch/project
  "$root/usr/share/korax/klayout/make-demo" "$project" > "$scratch/make-demo.log" 2>&1 ||
    { cat "$scratch/make-demo.log"; fail "the installed make-demo failed"; }
  mkdir -p "$scratch/sbin"
  printf '#!/bin/sh\necho "volume manager lvs $*"\nexit 5\n' > "$scratch/sbin/lvs"
  chmod +x "$scratch/sbin/lvs"
  step() {
    (cd "$project" && env -u COMSPEC PATH="$root/usr/bin:$scratch/sbin:/usr/bin:/bin" \
      sh -c "printf '$2' | $1 > $1.txt 2>&1")
  }
  step korax1 '\n\n'
  step KORAX2 'YYY'
  grep -q '^DRCAA: 0 errors in total' "$project/KORAX2.txt" ||
    { cat "$project/KORAX2.txt"; fail "KORAX2 did not reach the installed DRC"; }
  step KORAX3 'YY'
  step korax4 ''
  grep -q '^lvs: MATCH' "$project/korax4.txt" && ! grep -q 'volume manager' "$project/korax4.txt" ||
    { cat "$project/korax4.txt"; fail "korax4 did not reach the installed lvs"; }
else
  echo "klayout is not installed: the installed flow was not run"
fi

# Without klayout, the DRC says so in one line. PATH holds every command of the machine but it.
mkdir -p "$scratch/bare" "$scratch/nokl"
for tool in /usr/bin/* /bin/*; do
  [ "${tool##*/}" = klayout ] || [ -e "$scratch/nokl/${tool##*/}" ] || ln -s "$tool" "$scratch/nokl/"
done
(cd "$scratch/bare" && env -u COMSPEC PATH="$scratch/nokl" \
  /bin/sh -c "printf 'YYY' | '$root/usr/bin/KORAX2' > out.txt 2>&1")
grep '^DRCAA' "$scratch/bare/out.txt" > "$scratch/bare/drcaa.txt" || true
[ "$(wc -l < "$scratch/bare/drcaa.txt")" -eq 1 ] && grep -q 'klayout' "$scratch/bare/drcaa.txt" ||
  { cat "$scratch/bare/out.txt"; fail "without klayout, DRCAA did not say so in one line"; }

dpkgroot -r korax-klayout korax
left=$(find "$root/usr" -type f -o -type l 2>/dev/null | head -n 5)
[ -z "$left" ] || fail "left behind after removal: $left"
echo "packages check, install, run and remove cleanly"
