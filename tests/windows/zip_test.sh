#!/bin/sh
# The Windows packages as CPack made them (windows.packages): the ZIP holds the five programs,
# stripped and each well under 2 MB, the batch files of the adapters and the demo, the adapter
# scripts with their starter, the decks and the sample project, the two manuals and README.TXT,
# all text that a user or cmd.exe reads in DOS text; beside it is the 64-bit installer.
# Usage: zip_test.sh PACKAGES_FOLDER
set -eu
packages=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korax-zip.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

zip=$(ls "$packages"/korax-*-win64.zip)
installer=$(ls "$packages"/korax-*-win64.exe)
file "$installer" | grep -q 'PE32+ executable (GUI) x86-64' || fail "the installer is no 64-bit program: $(file "$installer")"
cmake -E chdir "$scratch" cmake -E tar xf "$zip"
root=$scratch/$(basename "$zip" .zip)

for program in korax1 korax2 korax3 korax4 korax-command; do
  exe=$root/bin/$program.exe
  file "$exe" | grep -q 'PE32+ executable (console) x86-64' || { fail "$program.exe missing or no console program"; continue; }
  size=$(wc -c < "$exe")
  [ "$size" -lt 2000000 ] || fail "$program.exe has $size bytes, not under 2 MB"
  if x86_64-w64-mingw32-objdump -h "$exe" | grep -q '\.debug_'; then fail "$program.exe is not stripped"; fi
done

# dos FILE: the file is there, and every line of it ends in CR LF.
dos() {
  [ -f "$root/$1" ] || { fail "$1 missing"; return; }
  if tr -d '\r' < "$root/$1" | cmp -s - "$root/$1" || grep -q "$(printf '[^\r]$')" "$root/$1"; then
    fail "$1 is not DOS text"
  fi
}
for text in KORAX.TXT KLAYOUT.TXT README.TXT bin/DRCAA.BAT bin/NLE.BAT bin/LVS.BAT bin/KORAXDEMO.BAT \
  klayout/scripts/RUN.BAT klayout/decks/700drc.rul klayout/decks/700nle.rul \
  klayout/sample/711xx.net klayout/sample/711xxr2.net klayout/sample/control.lvs \
  klayout/sample/lvsmod.21 klayout/sample/test.lay; do
  dos "$text"
done
# The decks and the sample are the adapters' own, line for line.
source=$(dirname "$0")/../../tools/klayout
for file in decks/700drc.rul decks/700nle.rul sample/711xx.net sample/control.lvs sample/test.lay; do
  tr -d '\r' < "$root/klayout/$file" | cmp -s - "$source/$file" || fail "klayout/$file differs from the adapters' $file"
done
# Every script of the adapters, so that one added later is not left out of the packages.
for script in "$source"/scripts/*.rb; do
  name=$(basename "$script")
  cmp -s "$root/klayout/scripts/$name" "$script" || fail "klayout/scripts/$name is not the adapters' script"
done

grep -q "KORAX manual" "$root/KORAX.TXT" || fail "KORAX.TXT is not the manual"
grep -q "DRCAA" "$root/KLAYOUT.TXT" || fail "KLAYOUT.TXT is not the manual of the layout tools"
if grep -q "$(printf '\b')" "$root/KORAX.TXT" "$root/KLAYOUT.TXT"; then fail "a manual holds overstrikes"; fi
# README.TXT: the two lines to type after unpacking, the PATH and the demo.
tr -d '\r' < "$root/README.TXT" | grep -qx '    set PATH=C:\\KORAX\\bin;%PATH%' || fail "README.TXT has no PATH line to type"
tr -d '\r' < "$root/README.TXT" | grep -qx '    KORAXDEMO' || fail "README.TXT has no KORAXDEMO line to type"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "the ZIP holds the programs, the adapters, the sample and the manuals; the installer is beside it"
