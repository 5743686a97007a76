#!/usr/bin/env bash
# modestest.sh BUILD VERSION DEB MANIFEST: every entry of the package's two parts is closed, whatever
# the umask of whoever made it: in its control part (whose maintainer scripts dpkg unpacks into a
# folder of its own and root then runs) the folder itself 0755, the scripts 0755 and the other files
# 0644; in its data every folder 0755 and every file 0644 or 0755; all of them root's. The package
# and its manifest are 0644. DEB and MANIFEST were made under umask 002 (debpackage_build); the
# package is made again here from BUILD under umask 000 and 077, each into a scratch folder.
#
# Under umask 000 another local user watches the folder it is made in (watchedfolder.sh), as any user
# may: they once opened the package for writing while ar made it 0666, kept the descriptor, and
# once makedeb had ended (the package root's and 0644) wrote a package of theirs through it, whose
# postinst root's install then ran; and they added names to the debug symbols' folders, 0777 while
# the programs were stripped, in which root then set modes by path. Nothing makedeb makes is open to
# their writes or names at any moment.
set -euo pipefail
build=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/watchedfolder.sh"
failed=0

# The entries of a tar stream on standard input that break the rule, one a line: each line of
# "tar -tv" is MODE OWNER/GROUP SIZE DATE TIME NAME [-> TARGET]. A link's own mode means nothing.
open_entries() {  # open_entries control|data
  tar -tv --numeric-owner | awk -v part="$1" '
    {
      mode = $1; owner = $2; name = $6
      if (mode ~ /^l/) wanted = mode
      else if (mode ~ /^d/) wanted = "drwxr-xr-x"
      else if (part == "control") wanted = name ~ /^\.\/(pre|post)(inst|rm)$/ ? "-rwxr-xr-x" : "-rw-r--r--"
      else wanted = mode == "-rwxr-xr-x" ? mode : "-rw-r--r--"
      if (mode != wanted || owner != "0/0") print part ": " mode " " owner " " name " (wanted " wanted " 0/0)"
    }'
}
check() {  # check UMASK DEB MANIFEST
  local made=$1 deb=$2 manifest=$3 open entries
  if ! dpkg-deb --info "$deb" >/dev/null; then
    echo "FAIL: the package made under umask $made cannot be read"
    failed=1
    return
  fi
  open=$( {
    dpkg-deb --ctrl-tarfile "$deb" | open_entries control
    dpkg-deb --fsys-tarfile "$deb" | open_entries data
    for file in "$deb" "$manifest"; do
      [ "$(stat -c %a "$file")" = 644 ] || echo "$(stat -c %a "$file") ${file##*/} (wanted 644)"
    done
  } )
  entries=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | wc -l)
  if [ -n "$open" ]; then
    echo "FAIL: the package made under umask $made has entries that are not closed:"
    echo "$open" | head -n 40
    failed=1
  elif [ "$entries" -lt 6 ]; then
    echo "FAIL: the control part of the package made under umask $made holds $entries entries"
    failed=1
  else
    echo "the package made under umask $made is closed"
  fi
}

check 002 "$3" "$4"
watching=1
if ! watcher_stands; then
  echo "SKIP: no other user can watch the folder the packages are made in here (not root, or TMPDIR is closed)"
  watching=0
fi
for made in 000 077; do
  make=("$here/makedeb.sh" "$build" "$watched/$made" "$version")
  status=0
  if [ "$made" = 000 ] && [ "$watching" = 1 ]; then
    made_under_000 makedeb "${make[@]}" || status=$?
  else
    (umask "$made" && exec "${make[@]}") >"$scratch/makedeb.log" 2>&1 || status=$?
  fi
  if [ "$status" != 0 ]; then
    cat "$scratch/makedeb.log"
    echo "FAIL: the package could not be made under umask $made"
    failed=1
    continue
  fi
  check "$made" "$watched/$made/talvo3d.deb" "$watched/$made/talvo3d.manifest"
done
exit "$failed"