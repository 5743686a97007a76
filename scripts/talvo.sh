#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine, builds the system, installs it for this user into
# ~/.local/share/talvo3d (bin, media, plugins, worlds, temp) and starts the desktop on the default
# world. Without a display it says so and renders the default world into a PNG file instead.
set -euo pipefail
# What it builds and installs is for later, and the install for others to read: nobody else may
# write in any of it from its first byte, whatever your umask (what else your umask keeps closed stays
# closed). Talvo itself starts under your own umask, for the files you make with it.
yours=$(umask)
umask go-w
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
"$top/scripts/build.sh"
prefix=${TALVO_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/talvo3d}
build=${TALVO_BUILD_DIR:-$top/build}
# A folder others may add names to, or on a way they may change, would let them put their programs
# in place of Talvo's: refused, naming who may, before the first file is copied. A missing install
# folder is made as every folder of the install is, only you may write in it whatever your umask and
# a setgid folder above it, and judged as made.
"$build/bin/installdefaults" --make-install-folder "$prefix"
# CMake names on its output every file it copies and every program whose library path it sets,
# which says nothing the user can act on: that goes to a log. What it writes on stderr (the worlds
# the install kept, and where the shipped ones went instead; errors) is said once the install has
# ended, in whole lines (CMake and the install's helpers write as they go, so that what they write
# into one output comes cut into pieces), and goes to the end of the log too.
log=${XDG_STATE_HOME:-$HOME/.local/state}/talvo3d/install.log
# The log's folder is made as the install's are, and refused where others may add names to it (as
# one made under umask 000 by an earlier talvo.sh lets them): a link of theirs in the log's place
# would have the install write over a file of yours.
"$build/bin/installdefaults" --make-log-folder "${log%/*}"
said=$(mktemp)
trap 'rm -f "$said"' EXIT
worth_saying() { grep -v -e '^-- Installing: ' -e '^-- Up-to-date: ' "$said" || true; }
installed=0
cmake --install "$build" --prefix "$prefix" >"$log" 2>"$said" || installed=$?
cat "$said" >>"$log"
if [ "$installed" != 0 ]; then
  worth_saying >&2
  echo "Talvo could not be installed in $prefix: all the install did is in $log" >&2
  exit 1
fi
worth_saying
rm -f "$said"
(umask 077 && mkdir -p "$prefix/temp") && chmod 700 "$prefix/temp"
echo "Talvo is installed in $prefix (the files installed are listed in $log)"

world="$prefix/worlds/TALVO480/desktop480.rwq"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting Talvo on the default world: right click for its menu, \"Shutdown TALVO\" ends it."
  umask "$yours"
  exec "$prefix/bin/talvo"
fi
shot="$PWD/talvo-default-world.png"
[ -w "$PWD" ] || shot="$prefix/talvo-default-world.png"
echo "There is no display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so Talvo cannot start."
"$prefix/bin/worldshot" "$world" "$shot" --width 1024 --height 768
echo "The default world, rendered without a display: $shot"
