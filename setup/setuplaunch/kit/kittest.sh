#!/usr/bin/env bash
# kittest.sh KIT: the kit holds what the installer needs, the programs find their libraries beside
# themselves, and the check file matches the archive.
set -euo pipefail
kit=$1
for file in setuplaunch libsetupsteps.so setuplaunch.eia setuplaunch.chk setuplaunch.cfg ISUTalvo.TYP; do
  [ -f "$kit/$file" ] || { echo "missing from the kit: $file"; exit 1; }
done
for program in setuplaunch libsetupsteps.so; do
  dynamic=$(readelf -d "$kit/$program")
  grep -q 'RUNPATH.*\[\$ORIGIN\]' <<<"$dynamic" || { echo "$program: run path is not \$ORIGIN"; exit 1; }
done
missing=$(env -u LD_LIBRARY_PATH ldd "$kit/setuplaunch" | grep 'not found' || true)
[ -z "$missing" ] || { echo "setuplaunch cannot find: $missing"; exit 1; }
[ "$(sed -n 1p "$kit/setuplaunch.chk")" = "$(stat -c %s "$kit/setuplaunch.eia")" ]
[ "$(sed -n 2p "$kit/setuplaunch.chk")" = "SHA256=$(sha256sum "$kit/setuplaunch.eia" | cut -d' ' -f1)" ]
grep -q '^\[FIL\]\[[0-9]*\]bin\\talvo\[SIZ\]' "$kit/setuplaunch.eia"
grep -q '\[NAM\]\[8\]FREEWARE\[TYP\]' "$kit/setuplaunch.eia"
echo "kit complete"
