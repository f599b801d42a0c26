#!/bin/sh
# DRCAA with a kit-shaped deck of many rules (tests/kit/metal: tables joined by include lines,
# chosen by a switch) on a metal test chip (tests/metaltest.rb): a run that checks no rule is
# no pass, and the page puts what fails first.
# Usage: drckit.sh TOOLS_DIR
tools=$(readlink -f "$1")
. "$tools/tests/lib.sh"

project=$(new_project)
cd "$project" || exit 1
deck_tree=$tools/tests/kit/metal
klayout -b -r "$tools/tests/metaltest.rb" -rd out=metaltest.gds || fail "the metal test chip was not made"
printf '# the kit'"'"'s metal rules, three metals\r\n$metal_level = "3LM"\r\nload "%s/metal.drc"\r\n' "$deck_tree" > METAL.rul

# A deck that checks no rule ends DRCAA with status 2 and one line saying what it may lack,
# and leaves no report or page to be taken for a pass, nor those of the run before. Each case:
# deck, its lines (printf), the line DRCAA ends with.
cp "$tools/examples/kitdrc.drc" KIT.rul
while IFS='|' read -r deck lines line; do
  [ -n "$deck" ] || continue
  # shellcheck disable=SC2059 # the case's lines are the format
  printf "$lines" "$deck_tree" > "$deck.rul"
  DRCAA METAL METALTEST err > /dev/null 2>&1 || fail "DRCAA METAL before $deck"
  run "DRCAA with $deck" DRCAA "$deck" METALTEST err
  expect_status 2
  expect_line "^DRCAA: the rule deck $deck.rul $line \(KLayout's log: err.lyrdb.log\)$"
  expect_no_line "errors? in total"
  for file in err.lyrdb err.html err_files; do
    [ ! -e "$file" ] || fail "$what: $file is left"
  done
done <<'TABLE'
NOLEVEL|load "%s/metal.drc"\r\n|checked no rule; it reads these globals, which were not given: \$metal_level
OFF|$feol = "false"\r\n$beol = "false"\r\nload "KIT.rul"\r\n|checked no rule: none of its checks reached an output; its switches may leave out every rule
ENDS|source($input)\r\nexit(0)\r\n|ended itself at line 2 with status 0 before it checked any rule
ENDSUNSET|source($input)\r\nexit(0) unless $metal_top\r\n|ended itself at line 2 with status 0 before it checked any rule; it reads these globals, which were not given: \$metal_top
TABLE

finish
