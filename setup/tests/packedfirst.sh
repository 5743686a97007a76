#!/usr/bin/env bash
# packedfirst.sh BUILD TARGET...: each packing target builds, before it packs, every file that the
# install rules copy from the build tree, so that it works in a fresh tree: the command that makes
# each such file is among the commands the target runs. Needs a built Ninja tree.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
# What the install scripts name in the build tree (folders by the files in them). Folders this user
# cannot read are passed over: the tree may be another user's, with private folders of its runs.
scripts=$(find "$build" -type d ! -readable -prune -o -name cmake_install.cmake -print)
copied=$(xargs -d '\n' grep -ohE "\"$build/[^\"]+\"" <<<"$scripts" | tr -d '"' | sort -u |
         while IFS= read -r path; do
           if [ -d "$path" ]; then find "$path" -type f; elif [ -f "$path" ]; then echo "$path"; fi
         done | sort -u)
[ -n "$copied" ] || { echo "no install rule copies from $build" >&2; exit 1; }
# The command that makes each of them (none for a source or a file of the configure step).
built=$(ninja -C "$build" -t targets all | sed -n 's/: [a-zA-Z_]*$//p' | grep -v '^/' | sort -u)
mapfile -t relative < <(sed "s|^$build/||" <<<"$copied" | sort -u | comm -12 - <(echo "$built"))
[ "${#relative[@]}" -gt 0 ] || { echo "no file the install copies is built" >&2; exit 1; }
made=$(ninja -C "$build" -t commands -s "${relative[@]}" | sort -u)
status=0
for target in "$@"; do
  missing=$(grep -vxF -f <(ninja -C "$build" -t commands "$target") <<<"$made" || true)
  if [ -n "$missing" ]; then
    echo "$target does not first run:" >&2
    cut -c1-240 <<<"$missing" >&2
    status=1
  fi
done
exit $status
