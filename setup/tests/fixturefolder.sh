#!/usr/bin/env bash
# fixturefolder.sh BUILD NAME new|use|drop [COMMAND ARG...]: the scratch folder that the tests of
# one CTest fixture share, so that a package made once is checked by several tests without writing
# the build tree (which may be another user's). The fixture's setup test makes it ("new": mktemp -d
# under $TMPDIR, any earlier one of the fixture removed first), the tests that require the fixture
# use it ("use"), and its cleanup test removes it ("drop"). COMMAND runs with each "@DIR@" in its
# arguments replaced by the folder. Where the folder lies is noted in a folder of the user's own
# ($TMPDIR/talvo-fixtures-UID, mode 0700), under the fixture's name and a digest of the build
# tree's path, so neither users nor build trees meet.
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: $0 BUILD NAME new|use|drop [COMMAND ARG...]" >&2; exit 2; }
build=$(cd "$1" && pwd)
name=$2
mode=$3
shift 3
tmp=${TMPDIR:-/tmp}
notes=$tmp/talvo-fixtures-$(id -u)
mkdir -p -m 0700 "$notes"
if [ -L "$notes" ] || [ ! -d "$notes" ] || [ "$(stat -c %u:%a "$notes")" != "$(id -u):700" ]; then
  echo "$notes is not a private folder of this user's" >&2
  exit 1
fi
note=$notes/$name-$(printf '%s' "$build" | sha256sum | cut -c1-16)

forget() {
  if [ -f "$note" ]; then
    rm -rf -- "$(cat "$note")"
    rm -f -- "$note"
  fi
}

case $mode in
  new)
    forget
    dir=$(mktemp -d "$tmp/talvo-$name.XXXXXX")
    printf '%s\n' "$dir" >"$note"
    ;;
  use)
    [ -f "$note" ] || { echo "no $name folder: the fixture's setup test has not run" >&2; exit 1; }
    dir=$(cat "$note")
    ;;
  drop)
    forget
    exit 0
    ;;
  *)
    echo "$0: unknown mode $mode" >&2
    exit 2
    ;;
esac
[ $# -gt 0 ] || exit 0
args=()
for arg in "$@"; do args+=("${arg//@DIR@/$dir}"); done
exec "${args[@]}"
