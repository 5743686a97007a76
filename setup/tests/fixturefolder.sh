#!/usr/bin/env bash
# fixturefolder.sh BUILD NAME new|use|drop [COMMAND ARG...]: the scratch folder that the tests of
# one CTest fixture share, so that a package made once is checked by several tests without writing
# the build tree (which may be another user's). The fixture's setup test makes it ("new": mktemp -d
# under $TMPDIR, after removing any earlier one of the fixture), the tests that require the fixture
# use it ("use"), and its cleanup test removes it ("drop"). COMMAND runs with each "@DIR@" in its
# arguments replaced by the folder. The folder's name holds the fixture's name and a digest of the
# build tree's path, so build trees never meet; only a private folder of this user's counts, so
# users never meet either.
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: $0 BUILD NAME new|use|drop [COMMAND ARG...]" >&2; exit 2; }
build=$(cd "$1" && pwd)
name=$2
mode=$3
shift 3
prefix=${TMPDIR:-/tmp}/talvo-$name-$(printf '%s' "$build" | sha256sum | cut -c1-16)

# The fixture's folders of this user's, one a line.
ours() {
  local dir
  for dir in "$prefix".*; do
    if [ -d "$dir" ] && [ ! -L "$dir" ] && [ "$(stat -c %u:%a "$dir")" = "$(id -u):700" ]; then
      printf '%s\n' "$dir"
    fi
  done
}
forget() {
  local dir
  while IFS= read -r dir; do rm -rf -- "$dir"; done < <(ours)
}

case $mode in
  new)
    forget
    dir=$(mktemp -d "$prefix.XXXXXX")
    ;;
  use)
    mapfile -t found < <(ours)
    [ "${#found[@]}" -eq 1 ] || { echo "no $name folder: the fixture's setup test has not run" >&2; exit 1; }
    dir=${found[0]}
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
