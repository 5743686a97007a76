#!/usr/bin/env bash
# installrulestest.sh BUILD: the install rules, and installworlds as the package's maintainer scripts
# run it, under umask 000 while another local user watches the folder they install into
# (watchedfolder.sh). CMake makes each file it copies with the umask's mode before it gives the file
# its own, and installworlds made each world it placed 0666 before it gave it 0644: the other user
# could open each one for writing in that moment and keep the descriptor. Through
# setup/installinto.cmake (the kit's and the package's door to the install rules) and installworlds
# nothing is open to them at any moment; "cmake --install" run directly under such a umask stops
# before its first file, saying why.
set -euo pipefail
build=$(cd "$1" && pwd)
setup=$(cd "$(dirname "$0")/.." && pwd)
source "$setup/tests/watchedfolder.sh"
if ! watcher_stands; then
  echo "SKIP: no other user can watch the folder the installs go into here (not root, or TMPDIR is closed)"
  exit 77
fi
failed=0

prefix=$watched/installinto
if ! made_under_000 installinto.cmake cmake -DBUILD="$build" -DPREFIX="$prefix" -DMANIFEST="$scratch/installed.txt" \
     -DWORK="$scratch/script" -P "$setup/installinto.cmake"; then
  cat "$scratch/installinto.cmake.log"
  echo "FAIL: the install rules through installinto.cmake failed under umask 000"
  failed=1
elif [ ! -x "$prefix/bin/talvo" ]; then
  echo "FAIL: installinto.cmake did not install $prefix/bin/talvo"
  failed=1
fi

if ! made_under_000 installworlds "$build/bin/installworlds" place "$build/worlds" "$watched/worlds" ||
   [ ! -f "$watched/worlds/shipped.sha256" ]; then
  cat "$scratch/installworlds.log"
  echo "FAIL: installworlds place did not place the shipped worlds under umask 000"
  failed=1
fi

prefix=$watched/direct
if made_under_000 "cmake --install" cmake --install "$build" --prefix "$prefix"; then
  echo "FAIL: cmake --install ran to its end under umask 000"
  failed=1
elif ! grep -q "The install rules run under a umask that lets other users write" "$scratch/cmake --install.log"; then
  cat "$scratch/cmake --install.log"
  echo "FAIL: cmake --install under umask 000 did not say why it stopped"
  failed=1
elif [ -n "$(find "$prefix" -mindepth 1 2>/dev/null)" ]; then
  echo "FAIL: cmake --install under umask 000 made files before it stopped"
  failed=1
fi
[ "$failed" = 1 ] || echo "nothing the install rules or installworlds made under umask 000 was open to another user"
exit "$failed"
