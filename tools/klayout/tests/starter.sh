# Shared by the tests that signal an adapter while it runs (sourced after lib.sh): the adapter
# started as a terminal's foreground job, its end awaited, and what it must leave behind.

# start COMMAND...: the adapter in a process group of its own that takes SIGINT as a terminal's
# foreground job does (a shell starts background jobs with it ignored); its pid in starter.
start() {
  # shellcheck disable=SC2016 # perl's own variable
  setsid perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV or die' "$@" > "$scratch/out" 2>&1 &
  starter=$!
}

# ended SECONDS: waits that long at most for the starter's end; status and out as run leaves them.
ended() {
  tenths=0
  while kill -0 "$starter" 2>/dev/null && [ "$tenths" -lt $(($1 * 10)) ]; do
    sleep 0.1
    tenths=$((tenths + 1))
  done
  if kill -0 "$starter" 2>/dev/null; then
    fail "$what: still running after $1 s"
    kill -s KILL -- "-$starter"
  fi
  wait "$starter"
  status=$?
  out=$(cat "$scratch/out")
}

# gone FILES...: no process of the tool is left, and none of the files is there, also a moment
# later; nothing unfinished is left.
gone() {
  tenths=0
  while running_in_group "$starter" && [ "$tenths" -lt 10 ]; do
    sleep 0.1
    tenths=$((tenths + 1))
  done
  running_in_group "$starter" && fail "$what: processes of the tool are left"
  sleep 1
  for file do
    [ ! -e "$file" ] || fail "$what: $file is there"
  done
  leftovers=$(find . -name '.*.tmp*')
  [ -z "$leftovers" ] || fail "$what: unfinished files left: $leftovers"
}

# running_in_group GROUP: a process of the group still runs. One that has ended is not counted
# while it waits to be collected (a zombie): whoever collects the orphans of this machine may
# take its time.
running_in_group() {
  cat /proc/[0-9]*/stat 2>/dev/null |
    awk -v group="$1" '{ sub(/^.*\) /, "") } $1 != "Z" && $3 == group { found = 1 } END { exit !found }'
}

# running PID: the process still runs (a zombie does not).
running() {
  state=$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -d ' ' -f 1)
  [ -n "$state" ] && [ "$state" != Z ]
}
