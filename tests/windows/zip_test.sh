#!/bin/sh
# The Windows ZIP: built by CPack from the Windows build, it holds the five programs and the
# manual as DOS text.
# Usage: zip_test.sh BUILD_DIR
set -eu
build=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korax-zip.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$scratch/out" >/dev/null)
zip=$(ls "$scratch"/out/korax-*-win64.zip)
echo "built $(basename "$zip")"
cmake -E chdir "$scratch" cmake -E tar xf "$zip"
root=$(basename "$zip" .zip)
for program in korax1 korax2 korax3 korax4 korax-command; do
  file "$scratch/$root/bin/$program.exe" | grep -q 'PE32+ executable (console) x86-64' ||
    { echo "$program.exe missing or no console program"; exit 1; }
done
manual="$scratch/$root/KORAX.TXT"
[ -f "$manual" ] || { echo "KORAX.TXT missing"; exit 1; }
grep -q "KORAX manual" "$manual" || { echo "KORAX.TXT is not the manual"; exit 1; }
if tr -d '\r' < "$manual" | cmp -s - "$manual"; then echo "KORAX.TXT has no DOS line ends"; exit 1; fi
if grep -q "$(printf '\b')" "$manual"; then echo "KORAX.TXT holds overstrikes"; exit 1; fi
echo "zip holds the programs and the manual"
