#!/usr/bin/env bash
# Configures (once) and builds the whole tree into build/.
set -euo pipefail
# The build tree is what the install, the kit and the package copy: nobody else may write in any of it
# from its first byte, whatever your umask (what else your umask keeps closed stays closed).
umask go-w
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TALVO_BUILD_DIR:-$top/build}
if [ ! -f "$build/build.ninja" ]; then
  # clang, so that the readers' fuzz targets (libFuzzer) build in the same tree.
  compilers=()
  if command -v clang++ >/dev/null && command -v clang >/dev/null; then
    compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
  fi
  cmake -S "$top" -B "$build" -G Ninja "${compilers[@]}" "$@"
fi
cmake --build "$build" --parallel "$(nproc)"
