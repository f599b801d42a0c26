#!/bin/sh
# Names that are not ASCII (µ, ÄÖ), of rules and of the report: DRCAA's stage times and its
# counts stand in one column on the screen, padded by the columns a name takes, not its bytes.
# Usage: drcnames.sh TOOLS_DIR
tools=$(readlink -f "$1")
. "$tools/tests/lib.sh"

project=$(new_project)
cd "$project" || exit 1
# The longest name is not ASCII, so that it sets the width of the rule column.
printf '%s\n' 'poly = input(1, 0)' 'poly.width(0.8.um).output("POLY.W", "POLY width below 0.8 um")' \
  'poly.width(0.8.um).output("µ.W", "µ width below 0.8 um")' \
  'poly.space(9.um).output("ÄÖ.SPACE.9", "ÄÖ spacing below 9 um")' > NAMES.rul
run "DRCAA with names that are not ASCII" DRCAA NAMES 711XXBAD µerr
expect_status 0
time='[ 0-9]{5}\.[0-9] s$'
expect_line "^  POLY\.W checked {30} $time"
expect_line "^  µ\.W checked {33} $time"
expect_line "^  ÄÖ\.SPACE\.9 checked {26} $time"
expect_line "^  µerr\.html drawn {29} $time"
expect_line '^  POLY\.W {4} {6}1  POLY width below 0\.8 um$'
expect_line '^  µ\.W {7} {6}1  µ width below 0\.8 um$'
expect_line '^  ÄÖ\.SPACE\.9 {6}3  ÄÖ spacing below 9 um$'
finish
