#!/bin/sh
# The klayout install component on its own: installed into a scratch prefix, its adapters run
# from there on a demo project that its own make-demo fills, the installed decks included.
# Usage: install.sh TOOLS_DIR CMAKE BUILD_DIR   (the build directory of tools/klayout)
tools=$(readlink -f "$1")
cmake=$2
build=$3
. "$tools/tests/lib.sh"

prefix=$scratch/usr
# The install script of this directory alone: it holds the whole component, and unlike
# cmake --install it leaves no install manifest in the build tree.
"$cmake" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_COMPONENT=klayout \
  -P "$build/cmake_install.cmake" > "$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; exit 1; }
installed=$prefix/share/korax/klayout
gzip -t "$prefix/share/man/man7/korax-klayout.7.gz" 2>/dev/null || fail "the manual page korax-klayout.7.gz is not installed"
for program in bin/DRCAA bin/NLE bin/lvs bin/korax-kit scripts/run make-demo; do
  [ -x "$installed/$program" ] || fail "$program is not installed as a program"
done

# From here on only the installed copy is used.
PATH="$installed/bin:$(printf '%s' "$PATH" | sed "s|$tools/bin:||")"
project=$(mktemp -d "$scratch/project.XXXXXX")
"$installed/make-demo" "$project" || { echo "the installed make-demo failed" >&2; exit 1; }
cd "$project" || exit 1

# Without a deck of that name in the project, the installed deck is taken.
rm 700drc.rul
run "installed DRCAA" DRCAA 700DRC 711XXBAD err
expect_status 0
expect_line "^DRCAA: rules 700DRC \($installed/decks/700drc.rul\) on layout 711XXBAD \(711xxbad.gds\)$"
expect_line "^DRCAA: 2 errors in total, written to err.lyrdb$"
[ -f err.html ] && [ -f err_files/overview.png ] || fail "the installed DRCAA drew no page"

run "installed NLE" NLE 700NLE 711XX 711XX
expect_status 0
wrap sim/711xx.net LVSMOD.21 > 711XX.NET
printf '* run file\r\n.ext 711XX.ext\r\n.end\r\n' > test.lay
run "installed lvs" lvs control.lvs 711XX.net test.lay
expect_status 0
expect_line "^lvs: MATCH - "

# The installed kit-style decks, loaded by project decks of a line each.
printf 'load "%s"\r\n' "$installed/examples/kitdrc.drc" > KITDRC.rul
run "installed kit DRC deck" DRCAA KITDRC 711XXBAD err
expect_status 0
expect_line "^DRCAA: 2 errors in total, written to err.lyrdb$"
printf 'load "%s"\r\n' "$installed/examples/kitlvs.lvs" > KITLVS.rul
printf '.deck KITLVS\r\n' > control.lvs
run "installed kit LVS deck" lvs control.lvs 711XX.net test.lay
expect_status 0
expect_line "^lvs: MATCH - "

finish
