#!/usr/bin/env bash
# reinstalltest.sh BUILD [SCRIPT...]: installing again keeps the world the user saved, as a user
# meets it. The build's install rules run into a scratch folder (as "cmake --install BUILD --prefix"
# does; with SCRIPTs, only those folders' cmake_install.cmake, for a tree not wholly built), a save
# replaces the default world (and keeps the shipped one as "<world>~"), the install runs again: the
# saved world is where the desktop opens it, the shipped one beside it, and the install said so.
# The package's removal (installworlds remove) then takes the worlds as installed and leaves the
# saved one with what its save made.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
scripts=("$@")
setup=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/reinstalltest.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/talvo3d
worlds=$prefix/worlds
world=$worlds/TALVO480/desktop480.rwq
fail() { echo "FAIL: $*"; exit 1; }

install() {
  local script status=0
  if [ ${#scripts[@]} = 0 ]; then
    cmake -DBUILD="$build" -DPREFIX="$prefix" -DMANIFEST="$scratch/manifest" -DWORK="$scratch/work" \
      -P "$setup/installinto.cmake" >"$scratch/out" 2>&1 || status=$?
  else
    : >"$scratch/out"
    for script in "${scripts[@]}"; do
      cmake -DCMAKE_INSTALL_PREFIX="$prefix" -P "$script" >>"$scratch/out" 2>&1 || status=$?
    done
  fi
  [ "$status" = 0 ] || { cat "$scratch/out"; fail "the install failed"; }
}
# A save as the desktop makes it: the world replaced by what the user made (here: renamed), the
# version it replaced kept beside it, and its picture.
save() {
  cp "$world" "$world~"
  sed '0,/\[NAM\]\[13\]Talvo Desktop/s//[NAM][13]Saved Desktop/' "$world~" >"$world"
  echo "picture" >"${world%.rwq}.bmp"
}

install
[ -f "$world" ] || fail "the first install has no default world"
shipped=$(sha256sum <"$world")
save
saved=$(sha256sum <"$world")
[ "$saved" != "$shipped" ] || fail "the save changed nothing"

install
[ "$(sha256sum <"$world")" = "$saved" ] || fail "installing again replaced the saved world"
[ "$(sha256sum <"$world.new")" = "$shipped" ] || fail "the shipped world is not beside the saved one"
grep -F "Kept $world, changed since it was installed; the shipped one is beside it: $world.new" "$scratch/out" >/dev/null ||
  { cat "$scratch/out"; fail "the install did not say it kept the saved world"; }
if grep -Fx -- "-- Installing: $world" "$scratch/out" >/dev/null; then fail "the install said it installed over the saved world"; fi
[ ${#scripts[@]} != 0 ] || grep -Fx "$world.new" "$scratch/manifest" >/dev/null || fail "the manifest misses $world.new"
[ "$(sha256sum <"$world~")" = "$shipped" ] || fail "the save's kept copy changed"

# An install older than the record of what it installed: a world differing from the shipped one
# is the user's too.
rm "$worlds/shipped.sha256" "$world.new"
install
[ "$(sha256sum <"$world")" = "$saved" ] || fail "installing over an install without a record replaced the saved world"
[ -f "$world.new" ] || fail "no shipped world beside the saved one after installing over an older install"

# The user deleted the saved world: installing again places the shipped one where it was, with no
# copy of it left beside it.
rm "$world"
install
[ "$(sha256sum <"$world")" = "$shipped" ] || fail "installing again did not place the shipped world in place of the deleted one"
[ ! -e "$world.new" ] || fail "installing again left $world.new beside the shipped world"
save

# A file as an older version installed it is brought up to date; one as shipped is left as it is.
rss=$worlds/TALVO480/desktop480.rss
echo "the saver's settings of an older version" >"$rss"
older=$(sha256sum <"$rss" | cut -d' ' -f1)
sed -i "s|^[0-9a-f]*  TALVO480/desktop480.rss\$|$older  TALVO480/desktop480.rss|" "$worlds/shipped.sha256"
install
cmp -s "$rss" "$build/worlds/TALVO480/desktop480.rss" || fail "a file as installed is not brought up to date"
grep -Fx -- "-- Installing: $rss" "$scratch/out" >/dev/null || { cat "$scratch/out"; fail "no line for $rss"; }
grep -Fx -- "-- Up-to-date: $worlds/InputRecording1.rkp" "$scratch/out" >/dev/null ||
  { cat "$scratch/out"; fail "no up-to-date line"; }
[ ! -e "$rss.new" ] || fail "a file as installed got a shipped one beside it"

# The package's removal: the saved world stays, with its kept copy and picture, said; the rest goes.
installworlds=$prefix/bin/installworlds
[ -x "$installworlds" ] || installworlds=$build/bin/installworlds  # the worlds' rules alone
"$installworlds" remove "$worlds" >"$scratch/out"
grep -F "Kept $world, changed since it was installed" "$scratch/out" >/dev/null ||
  { cat "$scratch/out"; fail "the removal did not say it kept the world"; }
[ "$(sha256sum <"$world")" = "$saved" ] || fail "the removal took the saved world"
[ -f "$world~" ] && [ -f "${world%.rwq}.bmp" ] || fail "the removal took what the save made beside the saved world"
for gone in "$world.new" "$rss" "$worlds/shipped.sha256" "$worlds/the_star_gallery_480/the_star_gallery_480.rwq"; do
  [ ! -e "$gone" ] || fail "the removal left $gone"
done
echo "the saved world outlived installing again and the removal"
