#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine, builds the system and installs it for this user
# into ~/.local/share/talvo3d (bin, media, plugins, worlds, temp).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
"$top/scripts/build.sh"
prefix=${TALVO_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/talvo3d}
cmake --install "${TALVO_BUILD_DIR:-$top/build}" --prefix "$prefix"
mkdir -p "$prefix/temp" && chmod 700 "$prefix/temp"
echo "Talvo is installed in $prefix"
