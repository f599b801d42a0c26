#!/bin/sh
# The cell names korax-kit takes are those the batch lines carry: every character of a DOS name
# but the dot, those that cmd reads as its own included (they stand in quotes on the batch
# line). A project made for each is checked by KORAX2 with the keys korax-kit prints, in a
# pseudo-terminal: DRCAA runs the kit's deck on that layout. Every other character is refused.
# Usage: kitnames.sh TOOLS_DIR PROGRAMS_DIR
tools=$(readlink -f "$1")
programs=$(readlink -f "$2")
# shellcheck source=lib.sh
. "$tools/tests/lib.sh"

require_programs "KORAX2 checks the projects" KORAX2 korax-command ptydrive
kit=$scratch/kit
mkdir -p "$kit/drc" "$kit/lvs" "$kit/cells"
cp "$tools/examples/kitdrc.drc" "$kit/drc/kit.drc"
cp "$tools/examples/kitlvs.lvs" "$kit/lvs/kit.lvs"
klayout -b -r "$tools/scripts/makesample.rb" -rd "dir=$kit/cells" >/dev/null || exit 1
cp "$tools/sample/711xx.net" "$kit/cells/cell.spice"
cd "$scratch" || exit 1

# expect_fixed LINE: some output line, or row of the screen, is the line, exactly.
expect_fixed() {
  printf '%s\n' "$out" | sed 's/^ *[0-9]*|//' | grep -Fqx -- "$1" || fail "$what: no line '$1'; output:
$out"
}

# The characters a name takes, one a line (an unquoted here-document: no character of it is
# the shell's).
while IFS= read -r c; do
  name="a${c}b"
  cp "$kit/cells/711xx.gds" "$kit/cells/$name.gds"
  project=$scratch/p$(printf '%s' "$c" | od -An -tx1 | tr -d ' ')
  run "korax-kit for $name" korax-kit --drc kit/drc/kit.drc --lvs kit/lvs/kit.lvs "$project" \
    "$kit/cells/$name.gds" "$kit/cells/cell.spice"
  expect_status 0
  expect_fixed "           layout:       N, then $name and Enter"
  run "KORAX2 for $name" "$programs/ptydrive" --cd "$project" idle type="$(printf '\r')" \
    idle type=N idle type="$(printf 'KITDRC\r')" idle type=N idle type="$(printf '%s\r' "$name")" \
    end screen -- "$programs/KORAX2"
  expect_fixed "DRCAA: rules KITDRC (KITDRC.rul) on layout $(printf '%s' "$name" | tr '[:lower:]' '[:upper:]') ($name.gds)"
done <<'EOF'
_
-
$
~
!
#
%
&
@
^
{
}
(
)
'
`
EOF

while IFS= read -r c; do
  name="a${c}b"
  cp "$kit/cells/711xx.gds" "$kit/cells/$name.gds"
  rm -rf "$scratch/none"
  run "korax-kit for $name" korax-kit --drc kit/drc/kit.drc --lvs kit/lvs/kit.lvs "$scratch/none" \
    "$kit/cells/$name.gds" "$kit/cells/cell.spice"
  expect_status 2
  expect_fixed "korax-kit: the layout's name $name can not be answered at the layout question (letters, digits and _-\$~!#%&@^{}()'\` only); copy the layout under such a name"
  [ ! -e "$scratch/none" ] || fail "$what: made the directory"
done <<'EOF'
"
,
.
;
=
+
[
]
:
<
>
|
*
?
 
	
EOF

finish
