#!/bin/sh
# The wine of the Windows tests: `start PREFIX` makes a fresh prefix (wine's first boot, without
# a display and without its debug output) and keeps a wine server running for the tests, so that
# no program started in a pseudo-terminal holds the server and the terminal with it; `stop
# PREFIX` ends that server.
set -eu
action=$1
prefix=$2
export WINEPREFIX="$prefix" WINEDEBUG=-all DISPLAY= WAYLAND_DISPLAY= WINEDLLOVERRIDES=winemenubuilder.exe=d
case "$action" in
  start)
    command -v wine >/dev/null || { echo "wine is missing (scripts/setup installs it)"; exit 1; }
    wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
    # Without the offers to fetch wine's .NET and HTML engines, which a run without a display or
    # a network can only wait for.
    WINEDLLOVERRIDES="mscoree,mshtml=d;winemenubuilder.exe=d" wineboot -i >/dev/null 2>&1 </dev/null
    wineserver -w
    wineserver -p </dev/null >/dev/null 2>&1
    # The prefix answers: cmd.exe runs.
    out=$(wine cmd /c echo ready </dev/null 2>/dev/null | tr -d '\r')
    [ "$out" = ready ] || { echo "wine does not run cmd.exe: $out"; exit 1; }
    echo "wine prefix $prefix ready"
    ;;
  stop)
    wineserver -k 2>/dev/null || true
    ;;
esac
