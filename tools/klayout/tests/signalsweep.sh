#!/bin/sh
# SIGTERM at any moment of a whole run: the last line tells what is on disk. Either the run was
# cut short ("interrupted; no result written", no report and no page), or the signal came after
# its last line, which then names the page that is there beside the report. What it meets
# depends on when the signal lands, so it runs apart from the other tests.
# Usage: signalsweep.sh TOOLS_DIR
tools=$(readlink -f "$1")
. "$tools/tests/lib.sh"
. "$tools/tests/starter.sh"

project=$(new_project)
cd "$project" || exit 1

for delay in 0.5 1 1.5 2 2.5; do
  what="DRCAA with SIGTERM after $delay s"
  rm -rf err.lyrdb err.lyrdb.log err.html err_files
  start DRCAA 700DRC 711XXBAD err
  sleep "$delay"
  kill -s TERM "$starter" 2>/dev/null
  ended 6
  case $(printf '%s\n' "$out" | tail -n 1) in
    "DRCAA: interrupted; no result written")
      [ "$status" -eq 143 ] || fail "$what: status $status after the line of the interruption"
      gone err.lyrdb err.lyrdb.log err.html err_files ;;
    "DRCAA: the page for a browser: err.html")
      [ -s err.lyrdb ] && [ -s err.html ] || fail "$what: no err.lyrdb and err.html behind the lines that name them"
      gone ;;
    *) fail "$what: the last line is neither the interruption nor the report's; output:
$out" ;;
  esac
done

finish
