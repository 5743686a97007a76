#!/usr/bin/env bash
# watchedtest.sh BUILD COMMAND ARG...: the kit made by COMMAND (the kit target's, each "@KIT@" in it
# the kit's folder) under umask 000 while another local user watches the folder it is made in
# (watchedfolder.sh). The kit made so once stayed open: its folder 0777, the archive and its check
# file 0666, so that another user could put what they liked into what the kit installs for whoever
# runs it; the product staged for the archive lay open as it was made too. Nothing the kit's making
# makes is open to their writes or names at any moment, and the kit ends closed: its folder and
# programs 0755, its other files 0644.
set -euo pipefail
build=$1
shift
source "$(dirname "$0")/../../tests/watchedfolder.sh"
if ! watcher_stands; then
  echo "SKIP: no other user can watch the folder the kit is made in here (not root, or TMPDIR is closed)"
  exit 77
fi
kit=$watched/kit
make=()
for arg in "$@"; do make+=("${arg//@KIT@/$kit}"); done
failed=0
if ! made_under_000 "the kit's making" "${make[@]}"; then
  cat "$scratch/the kit's making.log"
  echo "FAIL: the kit could not be made under umask 000"
  exit 1
fi
[ "$failed" = 0 ] || exit 1

# Each entry's mode against what it must be: the folders and the programs (with the libraries they
# load) 0755, the kit's other files 0644; a link's own mode means nothing.
open=$(find "$kit" ! -type l -printf '%m %y %f %p\n' | while read -r mode type name path; do
  case $type:$name in
    f:setuplaunch.eia | f:setuplaunch.chk | f:setuplaunch.cfg | f:ISUTalvo.TYP) wanted=644 ;;
    *) wanted=755 ;;
  esac
  [ "$mode" = "$wanted" ] || echo "  $mode $path (wanted $wanted)"
done)
if [ -n "$open" ]; then
  echo "FAIL: the kit made under umask 000 is not closed:"
  echo "$open"
  exit 1
fi
echo "the kit made under umask 000 is closed, and was while it was made"
