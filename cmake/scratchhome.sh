#!/usr/bin/env bash
# Runs a command with its cache and lock folder in a scratch folder of its own under TMPDIR,
# removed after it: what a program keeps in the user's ~/.cache stays out of the running user's.
#   scratchhome.sh COMMAND [ARG...]
set -uo pipefail
scratch=$(mktemp -d "${TMPDIR:-/tmp}/talvo_scratchhome-XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
XDG_CACHE_HOME=$scratch/cache TALVO_LOCK_HOME=$scratch "$@"
