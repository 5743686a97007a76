#!/usr/bin/env bash
# Builds the whole product (libraries, drivers, programs, plug-ins) with g++ into build-gcc/, so that a
# construct only clang accepts, or a name that meets a macro only one compiler's headers define, fails
# here rather than on a packager's machine. Tests, fuzzers and benchmarks stay in the clang build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TALVO_GCC_BUILD_DIR:-$top/build-gcc}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
    -DTALVO_BUILD_TESTS=OFF -DTALVO_BUILD_BENCH=OFF "$@"
fi
cmake --build "$build" --parallel "$(nproc)"
