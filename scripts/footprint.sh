#!/usr/bin/env bash
# Runs the tests as a user who has never run them, and lists what they left behind outside their
# scratch folders: anything in that user's home, anything left in the TMPDIR the run was given, and
# anything of that user's in /tmp, /var/tmp or /dev/shm outside the run's own folder and the build
# tree. Exits 0 when the tests passed and left nothing; 1 when anything is left or a test failed;
# 2 when no test ran (the user cannot reach the tree, or no test matched).
#
#   scripts/footprint.sh [ctest arguments...]      e.g. scripts/footprint.sh -j4 -L envkit
#
# As root it makes a throwaway user (removed at the end) with an empty home; as anyone else it runs
# as that user with an empty home and TMPDIR, and lists only what appeared during the run. The
# build tree (TALVO_BUILD_DIR, else build/) must have been tested once by its owner since it was
# built: the run only reads it, and the folders on the way to it must let others through.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${TALVO_BUILD_DIR:-$top/build}" && pwd)
build_real=$(cd "$build" && pwd -P)

base=$(mktemp -d "${TMPDIR:-/tmp}/talvo-footprint.XXXXXX")
home=$base/home
scratch=$base/tmp
mkdir -m 700 "$home" "$scratch"
chmod 755 "$base"
user=
made_user=
testing_owner=
cleanup() {
  if [ -n "$made_user" ]; then
    # What the tests left running is told, and ended by its process id.
    pids=$(pgrep -u "$made_user" || true)
    if [ -n "$pids" ]; then
      echo "Left running:" && ps -o pid=,args= -p "${pids//$'\n'/,}" | sed 's/^/  /'
      kill -KILL $pids 2>/dev/null || true
    fi
    if [ -n "$testing_owner" ]; then chown -R "$testing_owner" "$build/Testing"; fi
    userdel "$made_user" 2>/dev/null || true
  fi
  rm -rf "$base"
}
trap cleanup EXIT
fail() {
  echo "footprint.sh: $*" >&2
  exit 2
}

# CTest's own list of the GoogleTest cases is written by the tree's owner, now, not by the run.
ctest --test-dir "$build" -N >/dev/null

places=(/tmp /var/tmp /dev/shm)
# Everything of the user's in the shared places, outside this run's own folder and the build tree
# (which may lie in one of them: CTest's log is written there by the run).
leftovers() {
  find "${places[@]}" -xdev \( -path "$base" -o -path "$build" -o -path "$build_real" \) -prune \
    -o -user "$1" -print 2>/dev/null | sort
}

# CTest's log goes to a folder of the run's; the tree itself is only read, but for CTest's own log
# (Testing/Temporary), which it must be able to write to run at all.
mkdir "$base/log"
log=$base/log/ctest.log
if [ "$(id -u)" = 0 ]; then
  user=talvofp$$
  made_user=$user
  useradd --home-dir "$home" --no-create-home --shell /bin/sh --user-group "$user"
  chown "$user:" "$home" "$scratch" "$base/log"
  run=(runuser -u "$user" --)
  # A tree the user cannot reach runs no test at all, which would look like a clean run.
  for needed in "$build/CTestTestfile.cmake" "$top/CMakeLists.txt"; do
    "${run[@]}" test -r "$needed" ||
      fail "the user $user cannot read $needed (a folder on the way is closed to others): no test ran"
  done
  mkdir -p "$build/Testing/Temporary"
  testing_owner=$(stat -c %u:%g "$build/Testing")
  chown -R "$user:" "$build/Testing"
  before=
else
  user=$(id -un)
  before=$(leftovers "$user")
  run=()
fi

status=0
"${run[@]}" env -i PATH="$PATH" HOME="$home" TMPDIR="$scratch" USER="$user" LOGNAME="$user" LANG=C.UTF-8 \
  ctest --test-dir "$build" --output-log "$log" --timeout 600 --no-tests=error "$@" || status=$?
echo "ctest exited with $status"
if [ "$status" != 0 ] && grep -q '^No tests were found' "$log"; then fail "no test ran"; fi

left=$(comm -13 <(printf '%s\n' "$before" | sed '/^$/d') <(leftovers "$user"))
in_home=$(find "$home" -mindepth 1 | sort | sed "s|^$home|~|")
in_tmpdir=$(find "$scratch" -mindepth 1 -maxdepth 1 | sort | sed "s|^$scratch|\$TMPDIR|")
if [ -n "$in_home" ]; then
  echo "Left in the home:"
  printf '%s\n' "$in_home" | sed 's/^/  /'
fi
if [ -n "$in_tmpdir" ]; then
  echo "Left in the TMPDIR the tests were given:"
  printf '%s\n' "$in_tmpdir" | sed 's/^/  /'
fi
if [ -n "$left" ]; then
  echo "Left in ${places[*]}:"
  printf '%s\n' "$left" | sed 's/^/  /'
fi
if [ -z "$left$in_home$in_tmpdir" ]; then
  echo "The tests left nothing in the home, in their TMPDIR or in ${places[*]}."
fi
if [ "$status" != 0 ]; then
  echo "footprint.sh: tests failed as a user who never ran them (ctest exited with $status)" >&2
  exit 1
fi
if [ -n "$left$in_home$in_tmpdir" ]; then exit 1; fi
