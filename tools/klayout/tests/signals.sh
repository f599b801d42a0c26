#!/bin/sh
# Signals while KLayout runs: Ctrl-C typed in the terminal (SIGINT to the whole group), and
# SIGTERM or SIGHUP to the starter alone or to its whole group, as the KORAX programs pass them
# on. The tool ends with the signal's status and "interrupted; no result written", no process of
# it left, the earlier results gone, nothing unfinished left and nothing written afterwards.
# KLayout ending on its own before the adapter's end is said as such. (A signal at any moment of
# a whole run: signalsweep.sh.)
# Usage: signals.sh TOOLS_DIR
tools=$(readlink -f "$1")
. "$tools/tests/lib.sh"
. "$tools/tests/starter.sh"

project=$(new_project)
cd "$project" || exit 1
wrap sim/711xx.net LVSMOD.21 > 711XX.NET
printf '.ext 711XX.ext\r\n.end\r\n' > test.lay

keep_earlier

# WAIT waits in a loop, so that the signal meets KLayout at work; DEAF takes no notice of SIGTERM
# and SIGHUP, so that KLayout is killed after the grace.
# shellcheck disable=SC2016
printf 'source($input)\r\nFile.write("started", "")\r\nloop { sleep 0.1 }\r\n' > WAIT.rul
# shellcheck disable=SC2016
printf 'source($input)\r\ntrap("TERM") {}\r\ntrap("HUP") {}\r\nFile.write("started", "")\r\nloop { sleep 0.1 }\r\n' > DEAF.rul

printf '.deck WAIT\r\n' > wait.lvs
# signal | to the starter or its group | status | adapter words | results
while IFS='|' read -r signal target expected command files; do
  [ -n "$signal" ] || continue
  what="$command, SIG$signal to the $target"
  earlier
  rm -f started
  # shellcheck disable=SC2086 # the command's words
  start $command
  waited=0
  while [ ! -e started ] && [ $waited -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
  [ -e started ] || fail "$command: the deck never started"
  if [ "$target" = group ]; then kill -s "$signal" -- "-$starter"; else kill -s "$signal" "$starter"; fi
  ended 6
  [ "$status" -eq "$expected" ] || fail "$what: status $status, expected $expected"
  expect_line "^${command%% *}: interrupted; no result written$"
  # shellcheck disable=SC2086 # the result names
  gone $files
done <<'TABLE'
INT|group|130|DRCAA WAIT 711XX err|err.lyrdb err.lyrdb.log err.html err_files
INT|group|130|NLE WAIT 711XX 711XX|711XX.ext 711XX.l2n 711XX.ext.log
TERM|starter|143|DRCAA WAIT 711XX err|err.lyrdb err.lyrdb.log err.html err_files
HUP|starter|129|NLE WAIT 711XX 711XX|711XX.ext 711XX.l2n 711XX.ext.log
TERM|group|143|NLE WAIT 711XX 711XX|711XX.ext 711XX.l2n 711XX.ext.log
HUP|group|129|lvs wait.lvs 711XX.net test.lay|711XX.lvsdb 711XX.lvsdb.log 711XX.html 711XX_files
TERM|starter|143|DRCAA DEAF 711XX err|err.lyrdb err.lyrdb.log err.html err_files
HUP|group|129|NLE DEAF 711XX 711XX|711XX.ext 711XX.l2n 711XX.ext.log
TABLE

# KLayout ending on its own before the adapter's end is said as what it is, not as an
# interruption: killed alone (the deck kills it), or failing outside the script (a klayout that
# ends with status 1). The results go as those of a run cut short do.
printf 'source($input)\r\nProcess.kill("KILL", Process.pid)\r\n' > KILLED.rul
mkdir "$scratch/failing"
printf '#!/bin/sh\nexit 1\n' > "$scratch/failing/klayout"
chmod +x "$scratch/failing/klayout"
# adapter words | the end that the last line names | results
while IFS='|' read -r command end files; do
  [ -n "$command" ] || continue
  what="$command, $end"
  earlier
  # shellcheck disable=SC2086 # the command's words
  case $end in
    # This klayout never runs the script, which removes the earlier results as it starts.
    *status*) rm -f 711XX.ext 711XX.l2n && run "$what" env PATH="$scratch/failing:$PATH" $command ;;
    *) run "$what" $command ;;
  esac
  expect_status 2
  expect_line "^${command%% *}: KLayout ended $end before ${command%% *} finished; no result written$"
  expect_no_line "interrupted"
  for file in $files; do
    [ ! -e "$file" ] || fail "$what: $file is there"
  done
  leftovers=$(find . -name '.*.tmp*')
  [ -z "$leftovers" ] || fail "$what: unfinished files left: $leftovers"
done <<'TABLE'
DRCAA KILLED 711XX err|on signal KILL|err.lyrdb err.lyrdb.log err.html err_files
NLE KILLED 711XX 711XX|on signal KILL|711XX.ext 711XX.l2n 711XX.ext.log
NLE 700NLE 711XX 711XX|with status 1|711XX.ext 711XX.l2n
TABLE

finish
