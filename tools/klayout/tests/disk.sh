#!/bin/sh
# The adapters on a disk that refuses their results: a full one, at every amount of room left
# that matters, and a read-only one. Each run either ends with status 0 and results whole (the
# bytes of a run on a roomy disk), or with status 2, one line that names one of its results as
# the batch line gave it, and no result, unfinished file or result of an earlier run left.
# The disk is a small tmpfs, so the test needs root; it is skipped, with the reason, without.
# Usage: disk.sh TOOLS_DIR
tools=$(readlink -f "$1")
. "$tools/tests/lib.sh"

disk="$scratch/disk"
mkdir "$disk"
if ! mount -t tmpfs -o size=1m,mode=755 korax-test "$disk" 2>"$scratch/mount"; then
  echo "SKIP: a small tmpfs cannot be mounted here ($(cat "$scratch/mount")); the full disk needs it"
  exit 77
fi
trap 'umount "$disk" 2>/dev/null; rm -rf "$scratch"' EXIT

# The reference results, from the same project on the roomy scratch disk.
reference=$(new_project)
project="$disk/project"
mkdir "$project"
cp -R "$reference/." "$project"
cd "$reference" || exit 1
wrap sim/711xx.net LVSMOD.21 > 711XX.NET
printf '.ext 711XX.ext\r\n.end\r\n' > test.lay
DRCAA 700DRC 711XXBAD err > /dev/null 2>&1 || fail "DRCAA on the roomy disk"
NLE 700NLE 711XX 711XX > /dev/null 2>&1 || fail "NLE on the roomy disk"
lvs control.lvs 711XX.net test.lay > /dev/null 2>&1 || fail "lvs on the roomy disk"
# A kit's deck of parts, whose logger writes into the adapter's log.
printf '# %%include %s\r\n' "$tools/tests/kit/lvs/demo.lvs" > KITLVS.rul
NLE KITLVS 711XX KIT > /dev/null 2>&1 || fail "NLE with the kit's deck on the roomy disk"
cp 711XX.NET test.lay 711XX.ext 711XX.l2n KITLVS.rul KIT.ext KIT.l2n "$project"
cd "$project" || exit 1

# fill KB: leaves KB kilobytes of room on the disk.
fill() {
  rm -f "$disk/filler"
  avail=$(df -k --output=avail "$disk" | tail -n 1)
  [ "$avail" -le "$1" ] || dd if=/dev/zero of="$disk/filler" bs=1k count=$((avail - $1)) 2>/dev/null
}

# refused CASE RESULTS...: the run failed as it should; every result and unfinished file gone
# but a log that the line names, as after any failure.
refused() {
  what=$1
  shift
  [ "$status" -eq 2 ] || fail "$what: status $status, expected 2 or 0"
  [ "$(wc -l < "$scratch/error")" -eq 1 ] || fail "$what: not one line on the error output: $out"
  for file do
    case $out in *"(KLayout's log: $file)") continue ;; esac
    [ ! -e "$file" ] || fail "$what: $file is left"
  done
  leftovers=$(find . -name '.*.tmp*' -o -name '*_files')
  [ -z "$leftovers" ] || fail "$what: unfinished files or pictures left: $leftovers"
  expect_no_line "Traceback|\\.rb:[0-9]|/|errno|tmp"
}

printf 'an earlier run\n' > "$disk/earlier"
# Room from none to more than the run needs, a page at a time at first: every refusal on the way
# is one of the adapter's own lines, and the run that fits writes its results whole.
# adapter words | its results (all but the log and the page compared with the reference) | the
# files that its line may name
while IFS='|' read -r command results named; do
  for room in 0 4 8 12 16 20 24 32 48 64 96 128 192 256 384 512; do
    # Results of an earlier run, as links to one file, so that removing them makes no room.
    # shellcheck disable=SC2086 # the result names
    rm -rf "$disk/filler" $results ./*_files
    for result in $results; do ln "$disk/earlier" "$result"; done
    fill "$room"
    # shellcheck disable=SC2086 # the command's words
    $command > "$scratch/shown" 2> "$scratch/error"
    status=$?
    out=$(cat "$scratch/error")
    what="$command with $room KB of room"
    if [ "$status" -eq 0 ]; then
      for result in $results; do
        case $result in
          *.log | *.html) ;;
          *) cmp -s "$result" "$reference/$result" || fail "$what: $result is not whole" ;;
        esac
      done
      break
    fi
    # shellcheck disable=SC2086 # the result names
    refused "$what" $results
    expect_line "^${command%% *}: no space left on the disk for ($named)( \\(KLayout's log: [^ ]+\\))?$"
  done
  [ "$status" -eq 0 ] || fail "$command: no run fitted into 512 KB of room"
done <<'TABLE'
DRCAA 700DRC 711XXBAD err|err.lyrdb err.lyrdb.log err.html|err\.lyrdb|err\.lyrdb\.log|err\.html|err_files
NLE 700NLE 711XX 711XX|711XX.ext 711XX.l2n 711XX.ext.log|711XX\.ext|711XX\.l2n|711XX\.ext\.log
NLE KITLVS 711XX KIT|KIT.ext KIT.l2n KIT.ext.log|KIT\.ext|KIT\.l2n|KIT\.ext\.log
lvs control.lvs 711XX.net test.lay|711XX.lvsdb 711XX.lvsdb.log 711XX.html|711XX\.lvsdb|711XX\.lvsdb\.log|711XX\.html|711XX_files|a copy of the schematic 711XX\.NET
TABLE
rm -rf "$disk/filler" err.lyrdb err.lyrdb.log err.html err_files

# A read-only disk, and (for a user, not root) a directory without the right to write.
mount -o remount,ro "$disk" || fail "the disk cannot be made read-only"
while IFS='|' read -r command line; do
  # shellcheck disable=SC2086 # the command's words
  $command > "$scratch/shown" 2> "$scratch/error"
  status=$?
  out=$(cat "$scratch/error")
  refused "$command on a read-only disk"
  expect_line "^$line$"
done <<'TABLE'
DRCAA 700DRC 711XXBAD err|DRCAA: cannot write err\.lyrdb\.log: the disk is read-only
NLE 700NLE 711XX 711XX|NLE: cannot remove the earlier 711XX\.ext: the disk is read-only
TABLE
mount -o remount,rw "$disk" || fail "the disk cannot be made writable again"

if command -v setpriv > /dev/null 2>&1; then
  # The user nobody reads the project and has a home and temporary directory of its own.
  account="$disk/nobody"
  mkdir "$account"
  chown 65534:65534 "$account"
  chmod 755 "$scratch"
  as_nobody() {
    setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$account" TMPDIR="$account" "$@"
  }
  rm -f err.lyrdb err.lyrdb.log
  as_nobody DRCAA 700DRC 711XXBAD err > "$scratch/shown" 2> "$scratch/error"
  status=$?
  out=$(cat "$scratch/error")
  refused "DRCAA in a directory that is not the user's" err.lyrdb
  expect_line "^DRCAA: cannot write err\\.lyrdb\\.log: the directory is not writable$"
  as_nobody NLE 700NLE 711XX 711XX > "$scratch/shown" 2> "$scratch/error"
  status=$?
  out=$(cat "$scratch/error")
  refused "NLE with an earlier result in a directory that is not the user's"
  expect_line "^NLE: cannot remove the earlier 711XX\\.ext: the directory is not writable$"
else
  echo "SKIP: setpriv is not installed; the directory that is not the user's needs it"
fi

cd "$scratch" || exit 1
finish
