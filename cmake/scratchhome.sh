#!/usr/bin/env bash
# Runs a command with its cache, lock and runtime folder in a scratch folder of its own under TMPDIR,
# removed after it: what a program keeps in the user's ~/.cache stays out of the running user's, and
# Qt makes no "runtime-<user>" in /tmp.
#   scratchhome.sh COMMAND [ARG...]
set -uo pipefail
scratch=$(mktemp -d "${TMPDIR:-/tmp}/talvo_scratchhome-XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime" || exit 1
XDG_CACHE_HOME=$scratch/cache TALVO_LOCK_HOME=$scratch XDG_RUNTIME_DIR=$scratch/runtime "$@"
