#!/bin/sh
# The run protocol of ../RUNS.md, for every adapter: DRCAA, NLE, NLE with a kit's deck keeping its
# comparison (also netgen's), lvs (the demo's asks for netgen's comparison as well), and lvs on
# the kept run under plain Ruby. SIGTERM to the starter at every 50 ms
# of a whole run (SIGHUP to the whole group for some), a signal exactly between a result listed
# for the starter and its rename, KLayout ending on its own, the adapter's own refusal. After each
# the last line is true: "interrupted; no result written" with nothing under the result names,
# neither this run's nor an earlier one's, or the adapter's own last line with every result of
# the run there; nothing unfinished, no temporary file and no process left. Also: inputs that are no files, the
# standard output on a full disk, and an extraction of a layout that has changed since.
# Usage: protocol.sh TOOLS_DIR
# shellcheck disable=SC2016 # the decks' and the hook's own $ words stay as written
tools=$(readlink -f "$1")
. "$tools/tests/lib.sh"

# The projects, each with the results of every adapter's earlier run: the demo with the built-in
# flow, and the demo as a kit's project, whose control.lvs names the kit's deck that NLE runs.
base=$(new_project)
kit=$(new_project)
for project in "$base" "$kit"; do
  cd "$project" || exit 1
  wrap sim/711xx.net LVSMOD.21 > 711XX.NET
  printf '* run file\r\n.ext 711XX.ext\r\n.end\r\n' > test.lay
done
cd "$kit" || exit 1
kit_deck "$scratch/kitdir"
printf 'load "%s/kitdir/kitlvs.lvs"\r\n' "$scratch" > KITLVS.rul
printf '* control.lvs of a kit project\r\n.deck KITLVS\r\n.end\r\n' > control.lvs
# The kit's project again, asking for the second comparison by netgen, which NLE then makes
# and keeps with the deck's run (the demo's own control.lvs asks for it of lvs).
netgen_kit=$(new_project)
cp -a "$kit/." "$netgen_kit"
printf '.deck KITLVS\r\n.netgen\r\n.end\r\n' > "$netgen_kit/control.lvs"

# enter_copy PROJECT DIR: a copy of the project (base, kit, netgen_kit) in DIR, as the current
# directory.
enter_copy() {
  eval "cp -a \"\$$1\" \"\$2\"" && cd "$2"
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }
signum() { case $1 in HUP) echo 1 ;; INT) echo 2 ;; TERM) echo 15 ;; esac; }

# adapter | project | words | results | what a copy of the project runs first
# The kept run is bound to where its inputs are: a copy keeps one of its own before lvs.
adapters='DRCAA|base|DRCAA 700DRC 711XXBAD err|err.lyrdb err.lyrdb.log err.html err_files|
NLE|base|NLE 700NLE 711XX 711XX|711XX.ext 711XX.l2n 711XX.ext.log|
NLE kept|kit|NLE KITLVS 711XX 711XX|711XX.ext 711XX.l2n 711XX.ext.log 711XX.ext.kept|
lvs|base|lvs control.lvs 711XX.net test.lay|711XX.lvsdb 711XX.lvsdb.log 711XX.html 711XX_files|
lvs kept|kit|lvs control.lvs 711XX.net test.lay|711XX.lvsdb 711XX.lvsdb.log 711XX.html 711XX_files|NLE KITLVS 711XX 711XX'
if command -v netgen-lvs >/dev/null 2>&1; then
  adapters="$adapters
NLE kept, netgen|netgen_kit|NLE KITLVS 711XX 711XX|711XX.ext 711XX.l2n 711XX.ext.log 711XX.ext.kept|"
else
  echo "netgen-lvs is not installed: the runs that compare by netgen as well are left out"
fi

# The earlier results, and of each adapter its ordinary last line, status and length of a run.
index=0
while IFS='|' read -r adapter where words results prepare; do
  index=$((index + 1))
  eval "cd \"\$$where\""
  began=$(now_ms)
  # shellcheck disable=SC2086 # the words
  run "$adapter, the earlier run" $words
  took=$(($(now_ms) - began))
  [ "$status" -le 1 ] || fail "$adapter: the earlier run failed: $out"
  printf '%s\n' "$out" | tail -n 1 > "$scratch/last.$index"
  printf '%s\n' "$out" | grep -x "lvs: the verdict of the run of step 3 (NLE), inputs unchanged" > "$scratch/kept.$index"
  [ "$adapter" != "lvs kept" ] || [ -s "$scratch/kept.$index" ] ||
    fail "lvs kept: the earlier run did not show the kept verdict: $out"
  echo "$status $took" > "$scratch/ordinary.$index"
done <<EOF
$adapters
EOF
for project in "$base" "$kit" "$netgen_kit"; do
  find "$project" -name 'started' -delete
done

failed="$scratch/failed"
: > "$failed"
# Inside a case that runs beside others: its failures are counted in a file.
case_fail() {
  echo "FAIL: $*" >&2
  echo x >> "$failed"
}

# ready PID SIGNAL: whether the adapter's starter has set its trap for the signal.
ready() {
  mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null)
  [ -n "$mask" ] || return 1
  mask=${mask#????????}
  [ $((0x$mask >> ($(signum "$2") - 1) & 1)) -eq 1 ]
}

# attempt CASE INDEX SIGNAL TARGET DELAY_MS [ENV...]: runs adapter INDEX in a copy of its project
# and, DELAY_MS after its starter took over its signals, sends SIGNAL to the starter or to its
# group (hook: the adapter's hook sends it); checks what the run left. The environment words go
# to the adapter.
attempt() {
  label=$1 at=$2 signal=$3 target=$4 delay=$5
  shift 5
  line=$(printf '%s\n' "$adapters" | sed -n "${at}p")
  adapter=${line%%|*} rest=${line#*|}
  where=${rest%%|*} rest=${rest#*|}
  words=${rest%%|*} rest=${rest#*|}
  results=${rest%%|*} prepare=${rest#*|}
  name=${words%% *}
  what="$adapter, $label"
  dir="$scratch/case.$(echo "$label" | tr -c 'A-Za-z0-9\n' '_')"
  enter_copy "$where" "$dir" || return
  # shellcheck disable=SC2086 # the words
  [ -z "$prepare" ] || $prepare > /dev/null 2>&1 || case_fail "$what: $prepare failed"
  touch "$dir.before"
  # A folder for temporary files of the run's own, which must be left empty (the starter's list,
  # netgen's folder).
  mkdir "$dir.tmp"
  # A process group of its own that takes SIGINT as a terminal's foreground job does.
  # shellcheck disable=SC2016,SC2086 # perl's own variable; the words
  setsid env TMPDIR="$dir.tmp" "$@" perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV or die' $words > out 2>&1 &
  starter=$!
  sent=
  if [ "$target" != hook ]; then
    waited=0
    while ! ready "$starter" "$signal" && [ "$waited" -lt 2000 ]; do
      sleep 0.002
      waited=$((waited + 1))
    done
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    if [ "$target" = group ]; then kill -s "$signal" -- "-$starter" 2>/dev/null && sent=yes
    else kill -s "$signal" "$starter" 2>/dev/null && sent=yes; fi
  fi
  tenths=0
  while kill -0 "$starter" 2>/dev/null && [ "$tenths" -lt 200 ]; do
    sleep 0.1
    tenths=$((tenths + 1))
  done
  kill -0 "$starter" 2>/dev/null && case_fail "$what: still running after 20 s" && kill -s KILL -- "-$starter"
  wait "$starter"
  status=$?
  last=$(tail -n 1 out)
  read -r ordinary took < "$scratch/ordinary.$at"
  if [ "$last" = "$name: interrupted; no result written" ]; then
    [ "$status" -eq $((128 + $(signum "$signal"))) ] ||
      case_fail "$what: status $status after the line of the interruption"
    for file in $results; do
      [ ! -e "$file" ] || case_fail "$what: $file is there after the interruption"
    done
  elif [ "$last" = "$(cat "$scratch/last.$at")" ]; then
    if [ -s "$scratch/kept.$at" ] && ! grep -qxf "$scratch/kept.$at" out; then
      case_fail "$what: the kept verdict was not taken: $(cat out)"
    fi
    if [ -n "$sent" ]; then expected=$((128 + $(signum "$signal"))); else expected=$ordinary; fi
    # A signal that the starter took after the adapter's end ends it; one that came later found
    # it gone.
    [ "$status" -eq "$expected" ] || [ "$status" -eq "$ordinary" ] ||
      case_fail "$what: status $status behind the adapter's last line"
    for file in $results; do
      if [ -e "$scratch/$where.has/$file" ] && [ -z "$(find "$file" -prune -newer "$dir.before")" ]; then
        case_fail "$what: $file is not this run's, though the last line says the run ended"
      fi
    done
  else
    case_fail "$what: the last line is neither the interruption nor the adapter's; output:
$(cat out)"
  fi
  if grep -Eq 'SignalException|Interrupt|Traceback|from .*:[0-9]+:in' out; then
    case_fail "$what: a traceback on the screen: $(cat out)"
  fi
  leftovers=$(find . -name '.*.tmp*')
  [ -z "$leftovers" ] || case_fail "$what: unfinished files left: $leftovers"
  tenths=0
  while kill -0 -- "-$starter" 2>/dev/null && [ "$tenths" -lt 30 ]; do
    sleep 0.1
    tenths=$((tenths + 1))
  done
  kill -0 -- "-$starter" 2>/dev/null && case_fail "$what: processes of the adapter are left" &&
    kill -s KILL -- "-$starter"
  [ -z "$(ls -A "$dir.tmp")" ] || case_fail "$what: temporary files left: $(ls -A "$dir.tmp")"
  cd "$scratch" && rm -rf "$dir" "$dir.before" "$dir.tmp"
}

# Which results each project holds from its earlier runs.
for where in base kit netgen_kit; do
  mkdir "$scratch/$where.has"
  eval "ls -A \"\$$where\"" | while read -r file; do touch "$scratch/$where.has/$file"; done
done

# Runs the attempts listed on the standard input ("CASE INDEX SIGNAL TARGET DELAY [ENV...]"),
# several at once, each in a project copy of its own.
together=$(($(nproc) / 2))
[ "$together" -ge 2 ] || together=2
sweep() {
  running=0
  while read -r label at signal target delay environment; do
    # shellcheck disable=SC2086 # the environment words
    (attempt "$label" "$at" "$signal" "$target" "$delay" $environment) &
    running=$((running + 1))
    if [ "$running" -ge "$together" ]; then
      wait
      running=0
    fi
  done
  wait
}

# SIGTERM to the starter every 50 ms from its first instant to past its end; SIGHUP to the whole
# group, as the KORAX programs pass it on, every 100 ms for DRCAA and the kept lvs run.
index=0
while IFS='|' read -r adapter where words results prepare; do
  index=$((index + 1))
  read -r ordinary took < "$scratch/ordinary.$index"
  delay=0
  while [ "$delay" -le $((took + 150)) ]; do
    echo "TERM+${delay}ms-$index $index TERM starter $delay"
    case $adapter in
      DRCAA | "lvs kept") [ $((delay % 100)) -ne 0 ] || echo "HUP+${delay}ms-$index $index HUP group $delay" ;;
    esac
    delay=$((delay + 50))
  done
done > "$scratch/sweep" <<EOF
$adapters
EOF
sweep < "$scratch/sweep"

# Exactly between a result listed for the starter and its rename: the hook signals the starter
# there and waits. Each commit point of each adapter, until a run has no further one.
cat > "$scratch/hook.rb" <<'EOF'
# At the KORAX_HOOK_AT-th result that the run lists, SIGTERM to the starter, before the rename.
module ProtocolHook
  def list(*words)
    super
    return unless words.first == "result"
    $protocol_hook = ($protocol_hook || 0) + 1
    return unless $protocol_hook == ENV["KORAX_HOOK_AT"].to_i
    File.write(ENV["KORAX_HOOK_FIRED"], words[1])
    Process.kill("TERM", Process.getpgrp)
    sleep 10
  end
end
TracePoint.new(:class) do |point|
  if point.self.name == "Korax::Results" && !point.self.ancestors.include?(ProtocolHook)
    point.self.prepend(ProtocolHook)
  end
end.enable
EOF
index=0
while IFS='|' read -r adapter where words results prepare; do
  index=$((index + 1))
  for commit in 1 2 3 4 5 6; do
    echo "commit$commit-$index $index TERM hook 0 RUBYOPT=-r$scratch/hook.rb KORAX_HOOK_AT=$commit KORAX_HOOK_FIRED=$scratch/fired.$index.$commit"
  done
done > "$scratch/commits" <<EOF
$adapters
EOF
sweep < "$scratch/commits"
index=0
while IFS='|' read -r adapter where words results prepare; do
  index=$((index + 1))
  [ -s "$scratch/fired.$index.1" ] || fail "$adapter: the hook found no result listed"
  [ ! -e "$scratch/fired.$index.6" ] || fail "$adapter: more commit points than the hook covers"
done <<EOF
$adapters
EOF
[ ! -s "$failed" ] || failures=$((failures + $(wc -l < "$failed")))

# KLayout ending on its own, and the adapter's own refusal: the line says which, status 2, no
# result of this run or an earlier one but the log that a refusal names.
printf 'source($input)\r\nProcess.kill("KILL", Process.pid)\r\n' > "$base/KILLED.rul"
printf 'source($input)\r\nProcess.kill("SEGV", Process.pid)\r\n' > "$base/CRASH.rul"
printf 'poly = input(1, 0\r\n' > "$base/BROKEN.rul"
printf 'source($input)\r\nProcess.kill("SEGV", Process.pid)\r\n' > "$kit/CRASH.rul"
printf '.deck CRASH\r\n' > "$kit/crash.lvs"
# project | words | the line | results
while IFS='|' read -r where words said results; do
  [ -n "$where" ] || continue
  what="$words ($where)"
  dir="$scratch/ends"
  enter_copy "$where" "$dir" || exit 1
  # shellcheck disable=SC2086 # the words
  run "$what" $words
  expect_status 2
  printf '%s\n' "$out" | tail -n 1 | grep -Eqx -- "${words%% *}: $said" ||
    fail "$what: the last line is not /$said/: $out"
  kept=$(printf '%s\n' "$out" | sed -n "s/.*(KLayout's log: \\(.*\\))\$/\\1/p")
  for file in $results; do
    if [ "$file" = "$kept" ]; then
      [ -s "$file" ] || fail "$what: the log $file that the line names is not there"
    else
      [ ! -e "$file" ] || fail "$what: $file is there"
    fi
  done
  leftovers=$(find . -name '.*.tmp*')
  [ -z "$leftovers" ] || fail "$what: unfinished files left: $leftovers"
  cd "$scratch" && rm -rf "$dir"
done <<'TABLE'
base|DRCAA KILLED 711XX err|KLayout ended on signal KILL before DRCAA finished; no result written|err.lyrdb err.lyrdb.log err.html err_files
base|NLE CRASH 711XX 711XX|KLayout ended with status 11 before NLE finished; no result written|711XX.ext 711XX.l2n 711XX.ext.log
kit|lvs crash.lvs 711XX.net test.lay|KLayout ended with status 11 before lvs finished; no result written|711XX.lvsdb 711XX.lvsdb.log 711XX.html 711XX_files
base|DRCAA BROKEN 711XXBAD err|rule deck BROKEN.rul failed at line 1: .*|err.lyrdb err.lyrdb.log err.html err_files
base|NLE 700NLE 711NONE 711XX|layout 711NONE.gds not found|711XX.ext 711XX.l2n 711XX.ext.log
base|lvs none.lvs 711XX.net test.lay|control file none.lvs not found|711XX.lvsdb 711XX.lvsdb.log 711XX.html 711XX_files
TABLE

# KLayout that fails before the adapter's script runs, with the results of an earlier run there
# under the names this run writes: none of them is left (lvs would take them for this run's),
# and no input goes with them. It exits 1, or is killed, at once; without Ruby on the PATH the
# earlier results are removed in KLayout, which this stand-in then runs for that alone.
mkdir "$scratch/failing" "$scratch/killed" "$scratch/noruby"
printf '#!/bin/sh\necho "klayout failed to start" >&2\nexit 1\n' > "$scratch/failing/klayout"
printf '#!/bin/sh\nkill -s KILL $$\n' > "$scratch/killed/klayout"
for tool in /usr/bin/* /bin/*; do
  case ${tool##*/} in
    ruby* | klayout) ;;
    *) [ -e "$scratch/noruby/${tool##*/}" ] || ln -s "$tool" "$scratch/noruby/" ;;
  esac
done
cat > "$scratch/noruby/klayout" <<STANDIN
#!/bin/sh
case "\$*" in */clear.rb\ *) exec "$(command -v klayout)" "\$@" ;; esac
exit 1
STANDIN
chmod +x "$scratch/failing/klayout" "$scratch/killed/klayout" "$scratch/noruby/klayout"
# project | the stand-in | what the copy does first | the words, apart by commas | the line |
# the earlier results | what must be left
while IFS='|' read -r where standin prepare words said results left; do
  [ -n "$where" ] || continue
  what="$words ($where, klayout $standin)"
  dir="$scratch/unstarted"
  enter_copy "$where" "$dir" || exit 1
  [ -z "$prepare" ] || eval "$prepare" || fail "$what: $prepare failed"
  for file in $results; do
    [ -e "$file" ] || fail "$what: no earlier $file to begin with"
  done
  if [ "$standin" = noruby ]; then path="$tools/bin:$scratch/noruby"; else path="$scratch/$standin:$PATH"; fi
  IFS=,
  # shellcheck disable=SC2086 # the words, apart by commas
  set -- $words
  IFS=' '
  PATH=$path run "$what" "$@"
  expect_status 2
  printf '%s\n' "$out" | tail -n 1 | grep -Fqx -- "$1: $said" || fail "$what: the last line is not \"$said\": $out"
  for file in $results; do
    [ ! -e "$file" ] || fail "$what: the earlier $file is there"
  done
  for file in $left; do
    [ -e "$file" ] || fail "$what: $file is gone"
  done
  cd "$scratch" && rm -rf "$dir"
done <<'TABLE'
base|failing||DRCAA,700DRC,711XXBAD,err|KLayout ended with status 1 before DRCAA finished; no result written|err.lyrdb err.html err_files|711xxbad.gds 700drc.rul
base|killed||NLE,700NLE,711XX,711XX|KLayout ended on signal KILL before NLE finished; no result written|711XX.ext 711XX.l2n 711XX.ext.log|711xx.gds
kit|failing||NLE,KITLVS,711XX,711XX|KLayout ended with status 1 before NLE finished; no result written|711XX.ext 711XX.l2n 711XX.ext.log 711XX.ext.kept|KITLVS.rul
base|killed||lvs,control.lvs,711XX.net,test.lay|KLayout ended on signal KILL before lvs finished; no result written|711XX.lvsdb 711XX.lvsdb.log 711XX.html|711XX.ext 711XX.l2n test.lay
kit|failing||lvs,control.lvs,711XX.net,test.lay|KLayout ended with status 1 before lvs finished; no result written|711XX.lvsdb 711XX.lvsdb.log 711XX.html|711XX.ext.kept 711XX.ext
base|noruby||lvs,control.lvs,711XX.net,test.lay|KLayout ended with status 1 before lvs finished; no result written|711XX.lvsdb 711XX.lvsdb.log 711XX.html|711XX.ext 711XX.NET
base|failing|for f in err.lyrdb err.html err_files; do mv "$f" "it's \$(x) $f"; done|DRCAA,700DRC,711XXBAD,it's $(x) err|KLayout ended with status 1 before DRCAA finished; no result written|it's?$(x)?err.lyrdb it's?$(x)?err.html it's?$(x)?err_files|711xxbad.gds
base|noruby|mv err.lyrdb ERR.LYRDB; mv err.html ERR.html; mv err_files ERR_files|DRCAA,700DRC,711XXBAD,err|KLayout ended with status 1 before DRCAA finished; no result written|ERR.LYRDB ERR.html ERR_files|711xxbad.gds
base|failing|cp 711xxbad.gds err.html|DRCAA,700DRC,err.html,err|KLayout ended with status 1 before DRCAA finished; no result written||err.html
TABLE

# An input that is no file (a named pipe here, which would never give an end to read) is refused
# with one line, after the earlier results are gone; a run that would wait on it for ever is cut
# off after a minute. The layer colours of the page, the layout, the deck and a part it
# includes, the schematic and its model file, the control file and the run file.
printf '# %%include PART.rul\r\n' > "$base/PARTED.rul"
printf 'source($input)\r\n' > "$base/PART.rul"
# project | the named pipe | words | results
while IFS='|' read -r where pipe words results; do
  [ -n "$where" ] || continue
  what="$words with $pipe a named pipe"
  dir="$scratch/pipe"
  enter_copy "$where" "$dir" || exit 1
  rm -f "$pipe"
  mkfifo "$pipe"
  # shellcheck disable=SC2086 # the words
  run "$what" timeout 60 $words
  expect_status 2
  expect_line "^${words%% *}: $pipe is a named pipe, not a file( \\(KLayout's log: [^)]*\\))?$"
  kept=$(printf '%s\n' "$out" | sed -n "s/.*(KLayout's log: \\(.*\\))\$/\\1/p")
  for file in $results; do
    [ "$file" = "$kept" ] || [ ! -e "$file" ] || fail "$what: $file is there"
  done
  cd "$scratch" && rm -rf "$dir"
done <<'TABLE'
base|711xxbad.lyp|DRCAA 700DRC 711XXBAD err|err.lyrdb err.lyrdb.log err.html err_files
base|kit.lyp|DRCAA 700DRC 711XXBAD err|err.lyrdb err.lyrdb.log err.html err_files
base|711xxbad.gds|DRCAA 700DRC 711XXBAD err|err.lyrdb err.lyrdb.log err.html err_files
base|700drc.rul|DRCAA 700DRC 711XXBAD err|err.lyrdb err.lyrdb.log err.html err_files
base|PART.rul|NLE PARTED 711XX 711XX|711XX.ext 711XX.l2n 711XX.ext.log
base|711xx.gds|NLE 700NLE 711XX 711XX|711XX.ext 711XX.l2n 711XX.ext.log
base|711XX.NET|lvs control.lvs 711XX.net test.lay|711XX.lvsdb 711XX.lvsdb.log 711XX.html 711XX_files
base|LVSMOD.21|lvs control.lvs 711XX.net test.lay|711XX.lvsdb 711XX.lvsdb.log 711XX.html 711XX_files
base|control.lvs|lvs control.lvs 711XX.net test.lay|711XX.lvsdb 711XX.lvsdb.log 711XX.html 711XX_files
base|test.lay|lvs control.lvs 711XX.net test.lay|711XX.lvsdb 711XX.lvsdb.log 711XX.html 711XX_files
TABLE

# The standard output on a full disk: one line on the error output that names it as the user
# knows it, status 2, no result but a log that the line names; the built-in comparison and the
# kept verdict alike (which KLayout takes over to say so).
# project | what the copy runs first | words | results
while IFS='|' read -r where prepare words results; do
  [ -n "$where" ] || continue
  what="$words ($where) with the standard output on a full disk"
  dir="$scratch/full"
  enter_copy "$where" "$dir" || exit 1
  # shellcheck disable=SC2086 # the words
  [ -z "$prepare" ] || $prepare > /dev/null 2>&1 || fail "$what: $prepare failed"
  # shellcheck disable=SC2086 # the words
  $words > /dev/full 2> "$scratch/errors"
  status=$?
  out=$(cat "$scratch/errors")
  expect_status 2
  expect_line "^${words%% *}: no space left on the disk for the standard output( \\(KLayout's log: [^)]*\\))?$"
  [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "$what: more than one line: $out"
  kept=$(printf '%s\n' "$out" | sed -n "s/.*(KLayout's log: \\(.*\\))\$/\\1/p")
  for file in $results; do
    [ "$file" = "$kept" ] || [ ! -e "$file" ] || fail "$what: $file is there"
  done
  cd "$scratch" && rm -rf "$dir"
done <<'TABLE'
base||lvs control.lvs 711XX.net test.lay|711XX.lvsdb 711XX.lvsdb.log 711XX.html 711XX_files
kit|NLE KITLVS 711XX 711XX|lvs control.lvs 711XX.net test.lay|711XX.lvsdb 711XX.lvsdb.log 711XX.html 711XX_files
base||DRCAA 700DRC 711XXBAD err|err.lyrdb err.lyrdb.log err.html err_files
TABLE

# lvs on an extraction of another layout than the one there now: refused, with the layout named,
# where the extraction says what it was made from; one that does not say is compared as it is.
# The layout changed | the extraction's head | status | the line
while IFS='|' read -r changed head expected said; do
  [ -n "$changed" ] || continue
  what="lvs, layout changed: $changed, the extraction's head: $head"
  dir="$scratch/stale"
  cp -a "$base" "$dir"
  cd "$dir" || exit 1
  [ "$changed" = no ] || cp 711xxbad.gds 711xx.gds
  [ "$head" = kept ] || sed -i '/^\* made from the layout /d' 711XX.ext
  run "$what" lvs control.lvs 711XX.net test.lay
  expect_status "$expected"
  expect_line "^lvs: $said"
  cd "$scratch" && rm -rf "$dir"
done <<'TABLE'
yes|kept|2|711XX.ext is the extraction of an earlier 711xx.gds \(the layout has changed since\); run KORAX3 again$
no|kept|0|MATCH
yes|dropped|0|MATCH
TABLE

finish
