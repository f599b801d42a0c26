#!/bin/sh
# The Windows packages of the tests: `make BUILD_DIR FOLDER` has CPack make the installer and the
# ZIP from the Windows build in FOLDER (made afresh); `remove BUILD_DIR FOLDER` removes FOLDER.
set -eu
action=$1
build=$2
folder=$3
rm -rf "$folder"
[ "$action" = make ] || exit 0
mkdir -p "$folder"
(cd "$folder" && cpack --config "$build/CPackConfig.cmake" -B "$folder" >/dev/null) ||
  { echo "cpack failed"; exit 1; }
rm -rf "$folder/_CPack_Packages"
ls "$folder"
