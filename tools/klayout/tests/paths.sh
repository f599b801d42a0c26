#!/bin/sh
# The adapters' path handling for both hosts (Paths and the lookups of common.rb built on it),
# run by KLayout's Ruby: Windows names are taken apart as Windows takes them, on this Linux host.
# Usage: paths.sh TOOLS_DIR
tools=$1
. "$tools/tests/lib.sh"
run "the path cases" klayout -b -r "$tools/tests/pathcases.rb" -rd "scripts=$tools/scripts" -rd "scratch=$scratch"
expect_status 0
echo "$out"
finish
