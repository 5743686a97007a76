#!/usr/bin/env bash
# lintiantest.sh DEB: checks the package with lintian and fails on any error but
# dir-or-file-in-opt (the package lives under /opt/talvo3d, outside the archive's layout, on
# purpose). Warnings and notes are shown, not counted. Skips (77) where lintian is not installed
# (scripts/debian-packages.txt lists it).
set -euo pipefail
deb=$1
command -v lintian >/dev/null || { echo "skipped: lintian is not installed"; exit 77; }
# lintian leaves the stores of its checks (mldbm-*) in TMPDIR: it gets a folder of its own, removed.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lintian.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
if ! TMPDIR=$scratch lintian --no-cfg --fail-on error --suppress-tags dir-or-file-in-opt "$deb"; then
  echo "lintian reports errors (E: lines above)"
  exit 1
fi
echo "lintian reports no error"
