# watchedfolder.sh, sourced by the tests of the scripts and build steps that make files for others
# or for later, with $build set to the build tree: they make what they test under umask 000 while
# another local user watches (the build's watchinguser), as any user may. It sets $scratch, a scratch
# folder removed at exit, and $watched, a folder in it that others may enter (as a home or /tmp is)
# where the test makes what it tests; the logs lie in $scratch, beside it.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/watched.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
watched=$scratch/made
mkdir -m 0755 "$watched"
chmod 0755 "$scratch"

# Whether another user can watch $watched here (only root can act as one, and TMPDIR must let others in).
watcher_stands() {
  "$build/tests/watchinguser" "$watched" true
}

# made_under_000 NAME COMMAND ARG...: runs the command under umask 000 while the other user watches
# $watched; what it says goes to $scratch/NAME.log. What the other user managed is said as a failure
# (and failed=1). Ends 0 when the command ended well, else 1.
made_under_000() {
  local name=$1 status=0
  shift
  "$build/tests/watchinguser" "$watched" sh -c 'umask 000 && exec "$@" >&2' sh "$@" \
    >"$scratch/$name.managed" 2>"$scratch/$name.log" || status=$?
  if [ $((status & 1)) = 1 ]; then
    echo "FAIL: another user watching $name under umask 000:"
    sed 's/^/  /' "$scratch/$name.managed"
    failed=1
  fi
  [ $((status & 2)) = 0 ]
}
