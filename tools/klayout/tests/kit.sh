#!/bin/sh
# Decks written the way process kits write theirs for klayout -b -r (examples/kitdrc.drc and
# examples/kitlvs.lvs), run through the adapters: as NAME.rul themselves, and loaded by a
# project deck of a few lines that sets their option globals. The LVS deck extracts and
# compares in one script; lvs pairs the layout with the schematic's subcircuit for it, NLE only
# extracts with it. The deck's log goes to a file, the screen shows a line per rule or stage.
# Usage: kit.sh TOOLS_DIR
tools=$(readlink -f "$1")
. "$tools/tests/lib.sh"

project=$(new_project)
cd "$project" || exit 1
kit=$tools/examples

# The kit's DRC deck as it is, copied into the project under a deck name.
cp "$kit/kitdrc.drc" KIT.rul
run "the kit DRC deck as KIT.rul" DRCAA KIT 711XXBAD err
expect_status 0
for rule in PO.W.1 PO.S.1 CO.P.1 M1.W.1 M1.S.1; do
  expect_line "^  $rule checked +[0-9.]+ s$"
done
expect_line "^  PO.W.1 +1  PO.W.1 : poly width < 0.8 um$"
expect_line "^  M1.S.1 +1  M1.S.1 : metal1 space < 0.5 um$"
expect_line "^DRCAA: 2 errors in total, written to err.lyrdb$"
expect_no_line "front end rules"
grep -q '^demo kit: front end on, back end on$' err.lyrdb.log || fail "the deck's log is not in err.lyrdb.log"
run "the kit's report" klayout -b -r "$tools/tests/reportcheck.rb" -rd report=err.lyrdb
expect_line "^top cell 711XXBAD, 2 items$"

# A project deck of a few lines: its switches set, the kit's deck loaded from the kit's place.
# shellcheck disable=SC2016 # the deck's own global
printf '# the kit without its back-end rules\r\n$beol = "false"\r\nload "%s/kitdrc.drc"\r\n' "$kit" > FEOL.rul
run "a project deck loading the kit's" DRCAA FEOL 711XXBAD err
expect_status 0
expect_line "^DRCAA: rules FEOL \(FEOL.rul\) on layout 711XXBAD \(711xxbad.gds\)$"
expect_line "^DRCAA: 1 error in total, written to err.lyrdb$"
expect_no_line "M1\.S\.1"
grep -q '^demo kit: front end on, back end off$' err.lyrdb.log || fail "FEOL.rul did not switch the back end off"

# The kit's LVS deck named in control.lvs: the schematic is the batch line's second word, the
# layout the run file's.
wrap sim/711xx.net LVSMOD.21 > 711XX.NET
printf '* run file\r\n.ext 711XX.ext\r\n.end\r\n' > test.lay
printf 'load "%s/kitlvs.lvs"\r\n' "$kit" > KITLVS.rul
printf '.deck KITLVS\r\n' > control.lvs
run "lvs with the kit's deck" lvs control.lvs 711XX.net test.lay
expect_status 0
expect_line "^lvs: layout 711xx.gds against schematic 711XX.NET, subcircuit SS, with the LVS deck KITLVS.rul$"
for stage in "devices RES extracted" "nets connected" "circuits aligned" "compared with the schematic"; do
  expect_line "^  $stage +[0-9.]+ s$"
done
expect_line "^lvs: MATCH - the layout 711XX is the schematic SS \(3 of 3 nets and 2 of 2 devices match\)$"
expect_line "^lvs: to see it over the layout: klayout 711xx.gds -mn 711XX.lvsdb  \(the netlist browser\)$"
grep -q '^demo kit: devices$' 711XX.lvsdb.log || fail "the LVS deck's log is not in 711XX.lvsdb.log"
run "the kit's results database" klayout -b -r "$tools/tests/lvsdbcheck.rb" -rd lvsdb=711XX.lvsdb
expect_line "^layout 711XX with shapes, compared with SS: 3 of 3 nets match$"

sed 's/^R2 MID 0 1K/R2 MID 0 1.5K/' 711XX.NET > 711XX.new && mv 711XX.new 711XX.NET
run "lvs with the kit's deck, R2 changed" lvs control.lvs 711XX.net test.lay
expect_status 1
expect_line "^  device +R\\\$[12] \(RES R=1000\) += R2 \(RES R=1500\) +values differ$"
expect_line "^lvs: MISMATCH - the layout 711XX differs from the schematic SS \(1 of 3 nets and 1 of 2 devices match\)$"
expect_line "^lvs: KLayout's log: 711XX.lvsdb.log$"

# NLE with the same deck extracts only: no schematic is needed, nothing is compared.
mv 711XX.NET "$scratch/schematic"
run "NLE with the kit's LVS deck" NLE KITLVS 711XX 711XX
expect_status 0
expect_line "^  circuit 711XX: 2 devices, 3 nets$"
expect_line "^NLE: netlist written to 711XX.ext$"
expect_no_line "compared"

# A kit's LVS deck as kits ship it (tests/kit/lvs): parts joined by include lines, nested, a
# class defined in a part, the option globals read with defaults of its own, a logger with
# colours on $log, the extraction written to $target_netlist or else beside the layout, and
# exit(1) after a comparison that fails. A project deck takes it in by load, by instance_eval
# of its text, or by an include line of its own; each way NLE extracts and lvs gives the verdict
# that the kit's deck gives run by hand, and the project holds no file but those the manual
# names.
deck_tree=$tools/tests/kit/lvs
wrap sim/711xx.net LVSMOD.21 > "$scratch/good.net"
wrap sim/bad/711xx.net LVSMOD.21 > "$scratch/bad.net"
rm -f 711XX.ext 711XX.l2n 711XX.ext.log 711XX.lvsdb 711XX.lvsdb.log
escape=$(printf '\033')

# project_files: the project's entries, one a line.
project_files() { ls -A | sort; }
printf 'load "%s/demo.lvs"\r\n' "$deck_tree" > KITLOAD.rul
printf 'instance_eval(File.read("%s/demo.lvs"))\r\n' "$deck_tree" > KITEVAL.rul
printf '# %%include %s/demo.lvs\r\n' "$deck_tree" > KITINC.rul
cp "$scratch/good.net" 711XX.NET
project_files > "$scratch/before"
for way in KITLOAD KITEVAL KITINC; do
  cp "$scratch/good.net" 711XX.NET
  printf '.deck %s\r\n' "$way" > control.lvs
  run "NLE with $way" NLE "$way" 711XX 711XX
  expect_status 0
  # The kit's device stages on one line; the log has each.
  expect_line "^  devices extracted: 3 classes +[0-9.]+ s$"
  expect_no_line "DEMO_PR__RES_.* extracted"
  grep -q '^  devices DEMO_PR__RES_NWELL extracted$' 711XX.ext.log || fail "$what: a device stage is not in 711XX.ext.log"
  expect_line "^  circuit 711XX: 2 devices, 3 nets$"
  expect_line "^NLE: netlist written to 711XX.ext$"
  grep -q '^\.SUBCKT 711XX' 711XX.ext || fail "$what: 711XX.ext holds no circuit 711XX"
  grep -q 'INFO: Connecting the layers$' 711XX.ext.log || fail "$what: the kit's logger is not in 711XX.ext.log"

  # lvs takes the verdict of NLE's run of the deck, and again with the deck run afresh.
  run "lvs with $way after NLE" lvs control.lvs 711XX.net test.lay
  expect_status 0
  expect_line "^lvs: MATCH - the layout 711XX is the schematic SS \(3 of 3 nets and 2 of 2 devices match\)$"
  rm -f 711XX.ext.kept
  run "lvs with $way" lvs control.lvs 711XX.net test.lay
  expect_status 0
  expect_line "^  compared with the schematic +[0-9.]+ s$"
  expect_line "^lvs: MATCH - the layout 711XX is the schematic SS \(3 of 3 nets and 2 of 2 devices match\)$"
  grep -q "INFO: Run mode deep, $(nproc) threads (general.lvs line 30)$" 711XX.lvsdb.log ||
    fail "$what: not the kit's default run mode and the adapter's threads"
  grep -q 'Congratulations! Netlists match' 711XX.lvsdb.log || fail "$what: the kit's logger is not in 711XX.lvsdb.log"
  run "the results database of $way" klayout -b -r "$tools/tests/lvsdbcheck.rb" -rd lvsdb=711XX.lvsdb
  expect_line "^layout 711XX with shapes, compared with SS: 3 of 3 nets match$"

  cp "$scratch/bad.net" 711XX.NET
  run "lvs with $way, R2 changed" lvs control.lvs 711XX.net test.lay
  expect_status 1
  # The kit's long device class: each such row on two lines within 80 columns, the nets in columns.
  expect_line "^  net      MID = MID  MISMATCH$"
  expect_line "^  device   R\\\$[12] \(DEMO_PR__RES_POLY_HIGH_SHEET_100 R=1000\)$"
  expect_line "^           = R2 \(DEMO_PR__RES_POLY_HIGH_SHEET_100 R=1500\)  values differ$"
  too_wide=$(printf '%s\n' "$out" | sed -n '/^circuit /,/^lvs: /p' | awk 'length($0) > 80 && !/^lvs: /')
  [ -z "$too_wide" ] || fail "$what: verdict rows wider than the screen: $too_wide"
  expect_line "^lvs: MISMATCH - the layout 711XX differs from the schematic SS \(1 of 3 nets and 1 of 2 devices match\)$"
  expect_line "^lvs: KLayout's log: 711XX.lvsdb.log$"
  grep -q "ERROR : Netlists don't match" 711XX.lvsdb.log || fail "$what: the kit's last lines are not in the log"
  run "the results database of $way, R2 changed" klayout -b -r "$tools/tests/lvsdbcheck.rb" -rd lvsdb=711XX.lvsdb
  expect_line "compared with SS: 1 of 3 nets match$"
  ! grep -q "$escape" 711XX.ext.log 711XX.lvsdb.log || fail "$way: the logs hold colour escapes"
  extra=$(project_files | diff "$scratch/before" - | sed -n 's/^[<>] //p' |
    grep -Ev '^711XX\.(ext|l2n|ext\.log|ext\.kept|lvsdb|lvsdb\.log)$')
  [ -z "$extra" ] || fail "$way: the project gained or lost files that the manual does not name: $extra"
done

# NLE's run of the deck is bound to every part of it: a part changed, lvs runs the deck afresh.
cp -r "$deck_tree" "$scratch/tree"
printf 'load "%s/demo.lvs"\r\n' "$scratch/tree" > KITCOPY.rul
printf '.deck KITCOPY\r\n' > control.lvs
cp "$scratch/good.net" 711XX.NET
run "NLE with a copy of the kit's deck" NLE KITCOPY 711XX 711XX
expect_status 0
printf '# the layers connected\n' >> "$scratch/tree/rule_decks/connections.lvs"
run "lvs after a part of the deck changed" lvs control.lvs 711XX.net test.lay
expect_status 0
expect_no_line "inputs unchanged"
expect_line "^  compared with the schematic +[0-9.]+ s$"

# The same deck run by hand as its header says, on a schematic whose top circuit is the
# layout's: the same verdicts, and without target_netlist the extraction beside the layout.
mkdir "$scratch/by-hand"
cp 711xx.gds LVSMOD.21 "$scratch/by-hand/"
for schematic in good bad; do
  sed '1s/^/* /; s/^\.SUBCKT SS/.SUBCKT 711XX/' "$scratch/$schematic.net" > "$scratch/by-hand/$schematic.cir"
  run "the kit's deck by hand, $schematic schematic" klayout -b -r "$deck_tree/demo.lvs" -rd input="$scratch/by-hand/711xx.gds" \
    -rd schematic="$scratch/by-hand/$schematic.cir" -rd report="$scratch/by-hand/$schematic.lvsdb"
  expect_status "$([ "$schematic" = good ] && echo 0 || echo 1)"
  expect_line "INFO: Run mode deep, 2 threads \(general.lvs line 30\)"
done
[ -f "$scratch/by-hand/711XX_extracted.cir" ] || fail "the kit's deck by hand wrote no 711XX_extracted.cir beside the layout"
run "the good schematic by hand" klayout -b -r "$tools/tests/lvsdbcheck.rb" -rd lvsdb="$scratch/by-hand/good.lvsdb"
expect_line "3 of 3 nets match$"
run "the bad schematic by hand" klayout -b -r "$tools/tests/lvsdbcheck.rb" -rd lvsdb="$scratch/by-hand/bad.lvsdb"
expect_line "1 of 3 nets match$"

# The project deck's own option globals before the kit's deck: they are the ones taken.
cp "$scratch/good.net" 711XX.NET
# shellcheck disable=SC2016 # the deck's own globals
printf '$run_mode = "flat"\r\n$thr = "3"\r\nload "%s/demo.lvs"\r\n' "$deck_tree" > KITFLAT.rul
printf '.deck KITFLAT\r\n' > control.lvs
run "lvs with the project deck's run mode and threads" lvs control.lvs 711XX.net test.lay
expect_status 0
expect_line "^lvs: MATCH - "
grep -q 'INFO: Run mode flat, 3 threads (general.lvs line 30)$' 711XX.lvsdb.log || fail "$what: the project deck's globals were not taken"

# The verdict agrees with itself: nets that the comparison paired among several alike (the
# schematic's net names are not the layout's) are matched under a MATCH, and the counts are of
# each side's nets, not of the rows; tolerances apply over the deck's own, each said in a line.
printf '.deck KITLOAD\r\n.tol RES R 1%%\r\n.tol DEMO_PR__RES_POLY_HIGH_SHEET_100 R 60%%\r\n' > control.lvs
sed 's/ IN / TOP /; s/MID/CENTRE/g; s/ 0 1.5K/ BOTTOM 1.5K/' "$scratch/bad.net" > 711XX.NET
run "lvs with nets named otherwise and R2 within a tolerance" lvs control.lvs 711XX.net test.lay
expect_status 0
expect_line "^lvs: tolerance RES R 1% not used: no device class RES \(the devices are of DEMO_PR__RES_POLY_HIGH_SHEET_100\)$"
expect_line "^lvs: tolerance DEMO_PR__RES_POLY_HIGH_SHEET_100 R 60%, in place of the deck's own for the class$"
expect_line "^  net      (0|IN) += (BOTTOM|TOP) +match \(one of several alike\)$"
expect_line "^  net      MID += CENTRE +match$"
expect_line "^           = R2 \(DEMO_PR__RES_POLY_HIGH_SHEET_100 R=1500\)  match$"
expect_line "^lvs: MATCH - the layout 711XX is the schematic SS \(3 of 3 nets and 2 of 2 devices match\)$"
printf 'TRIANGLE\r\n.INC LVSMOD.21\r\n.SUBCKT SS\r\nR1 A B 1K\r\nR2 B C 1K\r\nR3 C A 1K\r\n.ENDS\r\n.END\r\n' > 711XX.NET
run "lvs with a schematic of another shape" lvs control.lvs 711XX.net test.lay
expect_status 1
expect_line "^  net      - += A +no partner$"
expect_line "^lvs: MISMATCH - the layout 711XX differs from the schematic SS \(0 of 3 nets and 0 of 3 devices match\)$"

# However a deck ends itself after its comparison, lvs gives the verdict; ended before there is
# anything to write, one line says where and with which status, and the log is kept.
cp "$scratch/good.net" 711XX.NET
for ending in 'exit!(0)' 'abort("done")' 'raise SystemExit' 'Process.exit!(3)' 'Kernel.exit(false)' \
  'compare or exit(1)'; do
  printf '# %%include %s/demo.lvs\r\n%s\r\n' "$deck_tree" "$ending" > KITEND.rul
  printf '.deck KITEND\r\n' > control.lvs
  run "lvs with a deck that ends in $ending" lvs control.lvs 711XX.net test.lay
  expect_status 0
  expect_line "^lvs: MATCH - "
  [ "$(printf '%s\n' "$out" | grep -c '^  compared with the schematic ')" -eq 1 ] ||
    fail "$what: not one line for the comparison"
  [ -f 711XX.lvsdb ] || fail "$what: no 711XX.lvsdb"
done
# The same for a design-rule deck: the report of the rules checked, the deck's end in the log.
printf 'load "%s/kitdrc.drc"\r\nexit(1)\r\n' "$kit" > KITDRCX.rul
run "DRCAA with a deck that ends in exit(1)" DRCAA KITDRCX 711XXBAD err
expect_status 0
expect_line "^DRCAA: 2 errors in total, written to err.lyrdb$"
grep -q '^DRCAA: the rule deck KITDRCX.rul ended itself at line 2 with status 1$' err.lyrdb.log ||
  fail "$what: the deck's end is not in err.lyrdb.log"
printf 'class Setup\r\n  def self.check\r\n    exit!(3)\r\n  end\r\nend\r\nSetup.check\r\nload "%s/demo.lvs"\r\n' "$deck_tree" > KITEND.rul
run "lvs with a deck that ends in exit! before it compares" lvs control.lvs 711XX.net test.lay
expect_status 2
expect_line "^lvs: the rule deck KITEND.rul ended itself at line 3 with status 3 before it compared \(KLayout's log: 711XX.lvsdb.log\)$"
[ ! -e 711XX.lvsdb ] || fail "$what: left a 711XX.lvsdb"
# shellcheck disable=SC2016 # the deck's own global
printf '$run_mode = "tiled"\r\nload "%s/demo.lvs"\r\n' "$deck_tree" > KITTILE.rul
run "NLE with a run mode that the kit refuses" NLE KITTILE 711XX 711XX
expect_status 2
expect_line "^NLE: the rule deck $deck_tree/rule_decks/general.lvs ended itself at line 27 with status 1 before it extracted anything \(KLayout's log: 711XX.ext.log\)$"
[ ! -e 711XX.ext ] || fail "$what: left a 711XX.ext"
grep -q 'ERROR : run mode tiled is not supported' 711XX.ext.log || fail "$what: the kit's reason is not in the log"

# An error in a part names the part and its own line; a method that this KLayout lacks is
# named with the version at hand.
cp -r "$deck_tree" "$scratch/broken"
sed -i 's/^connect(cont, metal1)$/connect(cont, metal_1)/' "$scratch/broken/rule_decks/connections.lvs"
printf 'load "%s/demo.lvs"\r\n' "$scratch/broken" > KITBAD.rul
run "NLE with an error in a part" NLE KITBAD 711XX 711XX
expect_status 2
expect_line "^NLE: rule deck $scratch/broken/rule_decks/connections.lvs failed at line 4: undefined local variable or method .metal_1.( for .*)?$"
printf 'load "%s/demo_next.lvs"\r\n' "$deck_tree" > KITNEXT.rul
version=$(klayout -v | sed 's/^KLayout //')
for adapter in "NLE KITNEXT 711XX 711XX" "lvs control.lvs 711XX.net test.lay"; do
  printf '.deck KITNEXT\r\n' > control.lvs
  # shellcheck disable=SC2086 # the adapter and its words
  run "$adapter, a deck for a newer KLayout" $adapter
  expect_status 2
  expect_line "^(NLE|lvs): rule deck $deck_tree/demo_next.lvs at line 13 calls purge_devices, which KLayout $version does not have: the deck needs a newer KLayout"
done

finish
