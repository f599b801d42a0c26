#!/bin/sh
# Layout names that a shell would take apart (a blank, a command substitution, a quote): the
# viewer lines of DRCAA and lvs give the shell each file as one word, so that pasting them opens
# the files and runs nothing else; and lvs reads the run file's .ext line of such a name, bare or
# in quotes, as the user meant it.
# Usage: names.sh TOOLS_DIR
tools=$(readlink -f "$1")
. "$tools/tests/lib.sh"

project=$(new_project)
cd "$project" || exit 1
wrap sim/711xx.net LVSMOD.21 > 711XX.NET
paste="$scratch/paste"
mkdir "$paste"

# pasted LINE WORDS...: the line after its "to see" part, read back by the shell in a directory
# of its own, is the words, and runs nothing.
pasted() {
  line=$(printf '%s\n' "$out" | sed -n 's/^[A-Za-z]*: to see [a-z ]*: //p' | sed 's/  (the netlist browser)$//')
  [ -n "$line" ] || { fail "$what: no line to see the results"; return; }
  expected=$(printf '[%s]' "$@")
  got=$(cd "$paste" && eval "set -- $line" && printf '[%s]' "$@")
  [ "$got" = "$expected" ] || fail "$what: the pasted line gives the words $got, expected $expected"
  [ -z "$(ls -A "$paste")" ] || fail "$what: pasting the line made $(ls -A "$paste")"
  [ ! -e X ] || fail "$what: pasting the line made X"
  # The page beside the results gives the same line.
  for results do :; done
  page=${results%.*}.html
  shown=$(sed -n 's/.*<code>\(klayout [^<]*\)<\/code>.*/\1/p' "$page" |
    sed "s/&lt;/</g; s/&gt;/>/g; s/&quot;/\"/g; s/&#39;/'/g; s/&amp;/\\&/g")
  [ "$shown" = "$line" ] || fail "$what: $page gives the viewer line as [$shown], the screen as [$line]"
}

# the layout's name, as typed at the question | the run file's .ext line
while IFS='|' read -r name ext; do
  cp 711xxbad.gds "$name.gds"
  run "DRCAA on $name" DRCAA 700DRC "$name" err
  expect_status 0
  pasted klayout "$name.gds" -m err.lyrdb

  cp 711xx.gds "$name.gds"
  run "NLE on $name" NLE 700NLE "$name" "$name"
  expect_status 0
  printf '%s\r\n.end\r\n' "$ext" > test.lay
  run "lvs of $ext" lvs control.lvs 711XX.net test.lay
  expect_status 0
  expect_line "^lvs: layout 711XX \\(.*\\.ext\\) against schematic 711XX.NET"
  pasted klayout "$name.gds" -mn "$name.lvsdb"
  [ -f "$name.lvsdb" ] || fail "lvs of $ext: no $name.lvsdb"
done <<'TABLE'
my lay|.ext my lay.ext
my lay|.ext "my lay.ext"
d$(touch X)|.ext d$(touch X).ext
it's|.ext 'it's.ext'
TABLE

finish
