#!/bin/sh
# netgen's comparison kept with NLE's run of a kit's deck (one run for steps 3 and 4): lvs
# shows it, under plain Ruby and in KLayout, without running netgen's comparison again while
# netgen is given the same and is the same netgen; a setup file changed since step 3 (a comment
# added is a change), another netgen version or a netgen that names none makes lvs compare
# afresh. The page names the engine of each table.
# Usage: netgenserved.sh TOOLS_DIR
tools=$(readlink -f "$1")
. "$tools/tests/lib.sh"

require_netgen
project=$(new_project)
cd "$project" || exit 1
printf '# %%include %s/demo.lvs\r\n' "$tools/tests/kit/lvs" > KITLVS.rul
printf '* run file\r\n.ext 711XX.ext\r\n.end\r\n' > test.lay
printf '.deck KITLVS\r\n.netgen kit.tcl\r\n.end\r\n' > control.lvs
wrap sim/711xx.net LVSMOD.21 > "$scratch/schematic"
kit_setup compared > "$scratch/kit.tcl"

# A netgen that notes each comparison it is asked for, and names itself by the line in
# $scratch/banner where there is one (an empty line: a netgen that names no version).
mkdir "$scratch/noting"
cat > "$scratch/noting/netgen-lvs" <<NOTING
#!/bin/sh
case " \$* " in *" lvs "*) echo "\$*" >> "$scratch/comparisons" ;; esac
[ -e "$scratch/banner" ] || exec "$(command -v netgen-lvs)" "\$@"
"$(command -v netgen-lvs)" "\$@" | sed "s/^Netgen .*/\$(cat "$scratch/banner")/"
NOTING
chmod +x "$scratch/noting/netgen-lvs"
klayout_without_batch "$scratch/nobatch"

# comparisons WHAT COMMAND...: runs the command with the noting netgen; compared: how many
# comparisons netgen was asked for.
comparisons() {
  rm -f "$scratch/comparisons"
  saved=$PATH
  PATH="$scratch/noting:$PATH"
  run "$@"
  PATH=$saved
  compared=$(cat "$scratch/comparisons" 2>/dev/null | wc -l)
}
# The two ways lvs shows a kept run: under plain Ruby (KLayout not to be started), in KLayout.
plain_lvs() {
  PATH="$scratch/nobatch:$PATH" lvs "$@"
}
klayout_lvs() {
  "$tools/scripts/run" lvs lvs.rb "CONTROL SCHEMATIC RUNFILE" 3 "$@"
}

# case | the schematic's change | the change after NLE | netgen's comparisons in step 4 | status | verdict
while IFS='|' read -r case schematic change afresh code verdict; do
  sed "$schematic" "$scratch/schematic" > 711XX.NET
  cp "$scratch/kit.tcl" kit.tcl
  rm -f "$scratch/banner"
  comparisons "$case: NLE" NLE KITLVS 711XX 711XX
  expect_line "^NLE: compared with the schematic as well; lvs shows the verdict of this run$"
  [ "$compared" -eq 1 ] || fail "$what: netgen compared $compared times, expected once"
  eval "$change"
  for lvs in plain_lvs klayout_lvs; do
    comparisons "$case: $lvs" "$lvs" control.lvs 711XX.NET test.lay
    expect_status "$code"
    expect_line "^lvs: the verdict of the run of step 3 \(NLE\), inputs unchanged$"
    expect_line "^lvs: netgen's comparison: $verdict$"
    expect_no_line "klayout was started"
    [ "$compared" -eq "$afresh" ] || fail "$what: netgen compared $compared times in step 4, expected $afresh"
  done
  if [ "$verdict" = MISMATCH ]; then
    for engine in KLayout netgen; do
      grep -Eq "<h2>$engine(&#39;|')s comparison, circuit 711XX = SS: MISMATCH</h2>" 711XX.html ||
        fail "$case: the page has no table headed as $engine's"
    done
  fi
done <<'CASES'
nothing changed|s/^x$//|true|0|0|MATCH
nothing changed, a mismatch|s/^R2 MID 0 1K/R2 MID 0 1.5K/|true|0|1|MISMATCH
a comment added to the setup file|s/^x$//|echo '# checked' >> kit.tcl|1|0|MATCH
another netgen version|s/^x$//|echo 'Netgen 1.5.134 compiled on a later day' > "$scratch/banner"|1|0|MATCH
a netgen that names no version|s/^x$//|echo > "$scratch/banner"|1|0|MATCH
CASES

finish
