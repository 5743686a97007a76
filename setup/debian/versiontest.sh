#!/usr/bin/env bash
# versiontest.sh DEB RECORD: the package's version is the last one RECORD names, and its packaging
# (packagingsum.sh) is what RECORD says that version ships. A package whose maintainer scripts or
# control fields changed under a version already recorded would not be offered as an upgrade to a
# machine holding the earlier one.
set -euo pipefail
deb=$1
record=$2
here=$(cd "$(dirname "$0")" && pwd)
version=$(dpkg-deb -f "$deb" Version)
sum=$("$here/packagingsum.sh" "$deb")
recorded=$(awk -v v="$version" '$1 == v { print $2 }' "$record")
# The recorded versions rise line by line, as dpkg orders them.
last=
while read -r recordedVersion _; do
  if [ -n "$last" ] && ! dpkg --compare-versions "$last" lt "$recordedVersion"; then
    echo "$record names version $recordedVersion after $last: each new line must name a higher version"
    exit 1
  fi
  last=$recordedVersion
done < <(grep -v -e '^#' -e '^[[:space:]]*$' "$record")
if [ -z "$recorded" ]; then
  echo "version $version is not in $record: add its line, '$version $sum'"
  exit 1
fi
if [ "$recorded" != "$sum" ]; then
  echo "the packaging changed since version $version shipped (recorded $recorded, now $sum): give the" \
       "package a new version (CMakeLists.txt's project version, a changelog entry) and add its line to" \
       "$record: '<new version> $sum'"
  exit 1
fi
if [ "$last" != "$version" ]; then
  echo "$record names version $last after $version, the package's: the version went back"
  exit 1
fi
echo "talvo3d $version ships the packaging recorded for it"
