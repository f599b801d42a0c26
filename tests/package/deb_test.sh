#!/bin/sh
# Builds the korax .deb from a finished build tree, installs it into a scratch root with dpkg,
# runs its korax2 there on a scripted first run, and removes it again.
# Usage: deb_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2
command -v dpkg >/dev/null || { echo "dpkg is missing: the package test needs a Debian system"; exit 77; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/korax-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >/dev/null)
deb=$(ls "$scratch"/out/korax_*.deb)
echo "built $(basename "$deb")"
dpkg-deb --field "$deb" Package | grep -qx korax
dpkg-deb --contents "$deb" | grep -q './usr/bin/korax2$' || { echo "korax2 missing from the package"; exit 1; }

root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: > "$root/var/lib/dpkg/status"
: > "$root/var/lib/dpkg/available"
# The scratch root has no libc of its own to satisfy the dependencies: the programs run with the
# machine's libraries.
dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless -i "$deb" >/dev/null
for name in korax1 KORAX1 korax2 KORAX2 korax3 KORAX3 korax4 KORAX4; do
  [ -x "$root/usr/bin/$name" ] || { echo "$name is not installed"; exit 1; }
done
[ -f "$root/usr/share/man/man7/korax.7" ] || [ -f "$root/usr/share/man/man7/korax.7.gz" ] || { echo "manual missing"; exit 1; }

project=$scratch/project
mkdir -p "$project" "$scratch/tools"
cp "$source/tools/standins/DRCAA" "$scratch/tools/"
(cd "$project" && env -u COMSPEC PATH="$root/usr/bin:$scratch/tools:/usr/bin:/bin" \
  sh -c "printf 'YYY' | korax2 > out.txt")
printf 'DRCAA 700DRC 711XX err\r\n' | cmp - "$project/K_ORAX2.BAT"
grep -q 'DRCAA stand-in: design rules 700DRC.rul, layout 711XX' "$project/out.txt" \
  || { echo "the DRC stand-in did not run:"; cat "$project/out.txt"; exit 1; }

dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless -r korax >/dev/null
left=$(find "$root/usr" -type f -o -type l 2>/dev/null | head -n 5)
[ -z "$left" ] || { echo "left behind after removal: $left"; exit 1; }
echo "package installs, runs and removes cleanly"
