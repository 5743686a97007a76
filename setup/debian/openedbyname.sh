#!/usr/bin/env bash
# openedbyname.sh LIBRARY: the sonames LIBRARY opens by name at run time (dlopen), which no linker
# records: those its text names that it does not link. The media library names the FFmpeg
# libraries it loads when a film or a compressed picture first needs them. One a line.
set -euo pipefail
comm -23 <(strings -a -n 6 "$1" | grep -E '^lib[A-Za-z0-9_+.-]*\.so\.[0-9]+$' | LC_ALL=C sort -u) \
         <(readelf -d "$1" | sed -n 's/.*Shared library: \[\(.*\)\]$/\1/p' | LC_ALL=C sort -u)
