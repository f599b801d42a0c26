#!/bin/sh
# The other names of a program (KoraxName.cmake): a link where the name is a file of its own, and
# the program left as it is where the name already reaches it, as on a file system that does not
# tell letter case apart (there KORAX2 is korax2; here the same name stands in for it).
# Usage: othername_test.sh SOURCE_DIR
set -eu
source=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korax-name.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

printf 'program\n' > "$scratch/korax2"
cmake -DPROGRAM=korax2 "-DLINK=$scratch/KORAX2" -P "$source/cmake/KoraxName.cmake"
[ "$(readlink "$scratch/KORAX2")" = korax2 ] || { echo "KORAX2 is no link to korax2"; exit 1; }
# Made again over its own link, as a second build or install does.
cmake -DPROGRAM=korax2 "-DLINK=$scratch/KORAX2" -P "$source/cmake/KoraxName.cmake"
[ "$(readlink "$scratch/KORAX2")" = korax2 ] || { echo "KORAX2 lost its link"; exit 1; }

cmake -DPROGRAM=korax2 "-DLINK=$scratch/korax2" -P "$source/cmake/KoraxName.cmake"
[ ! -L "$scratch/korax2" ] || { echo "the program became a link to itself"; exit 1; }
[ "$(cat "$scratch/korax2")" = program ] || { echo "the program changed"; exit 1; }
echo "other names made only where they are files of their own"
