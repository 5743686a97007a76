#!/usr/bin/env bash
# depstest.sh: scripts/deps.sh as a user meets it, on a machine stood in for by stubs on PATH (dpkg's
# record of the packages, id, locale, apt-get and sudo, which write what they were asked into a
# file): a package dpkg counts installed but for its triggers (another install running them), or a
# held one, is installed, so nothing is asked of apt-get; a missing one is installed through sudo,
# or directly by root; where root is needed and there is no sudo, the commands to run as root are
# said, and deps.sh fails without running anything.
# shellcheck disable=SC2016  # the stubs' bodies expand as they run
set -euo pipefail
deps=$(cd "$(dirname "$0")/.." && pwd)/deps.sh
scratch=$(mktemp -d "${TMPDIR:-/tmp}/depstest.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
bin=$scratch/bin
mkdir "$bin"
# The tools deps.sh uses that are no part of the machine stood in for.
for tool in sed tr awk grep dirname cat; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
stub() {  # stub NAME BODY
  printf '#!/bin/bash\n%s\n' "$2" >"$bin/$1"
  chmod 755 "$bin/$1"
}
# dpkg-query -W -f=... PACKAGE...: each PACKAGE with the status the table gives it, else "install ok
# installed"; "none" for a package dpkg does not know, which fails it.
stub dpkg-query 'declare -A table=()
while read -r p status; do [ -z "$p" ] || table[$p]=$status; done <"$STATUSES"
shift 2
known=0
for p in "$@"; do
  status=${table[$p]:-install ok installed}
  if [ "$status" = none ]; then echo "dpkg-query: no packages found matching $p" >&2; known=1; continue; fi
  echo "$p $status"
done
exit $known'
stub id '[ "$1" = -u ] && echo "$FAKE_UID"'
# locale -a as on a machine with many locales: the list written a line at a time, far more of it
# after de_DE than a pipe holds, so that a reader that stops at the match ends it on SIGPIPE.
stub locale 'printf "C\nC.utf8\n"
[ "$FAKE_LOCALE" != yes ] || printf "de_DE.utf8\n"
for ((i = 0; i < 10000; ++i)); do printf "xx_XX%05d.utf8\n" "$i"; done
printf "POSIX\n"'
stub apt-get 'echo "apt-get $*" >>"$ASKED"'
stub locale-gen 'echo "locale-gen $*" >>"$ASKED"'
failed=0
fail() { echo "FAIL ($1): $2"; failed=1; }

# run WHAT UID SUDO LOCALE STATUS...: deps.sh as user UID, with or without sudo, with or without the
# locale, each STATUS a line "PACKAGE STATUS" of dpkg's table; sets rc, said and asked.
run() {
  local what=$1 uid=$2 sudo=$3 locale=$4
  shift 4
  printf '%s\n' "$@" >"$scratch/statuses"
  : >"$scratch/asked"
  rm -f "$bin/sudo"
  [ "$sudo" = no ] || stub sudo 'echo "sudo $*" >>"$ASKED"; "$@"'
  rc=0
  env -i PATH="$bin" STATUSES="$scratch/statuses" ASKED="$scratch/asked" FAKE_UID="$uid" FAKE_LOCALE="$locale" \
    "$BASH" "$deps" >"$scratch/said" 2>&1 || rc=$?
  said=$(cat "$scratch/said")
  asked=$(cat "$scratch/asked")
  echo "-- $what: rc $rc"
}

# Another install running its triggers (shared-mime-info's), one awaiting them, a held package.
run "installed, some with triggers to run, one held" 1000 no yes \
  "shared-mime-info install ok triggers-pending" "libqt6svg6 install ok triggers-awaited" "xterm hold ok installed"
[ "$rc" = 0 ] || fail "installed" "deps.sh failed: $said"
[ -z "$asked" ] || fail "installed" "deps.sh asked for: $asked"

# Packages not there, or there but not configured; and the locale missing.
missing=("xterm install ok unpacked" "lintian none" "sqlite3 deinstall ok config-files" "xvfb install ok half-configured")
run "missing, no sudo" 1000 no no "${missing[@]}"
[ "$rc" != 0 ] || fail "no sudo" "deps.sh ended well"
[ -z "$asked" ] || fail "no sudo" "deps.sh ran: $asked"
for line in "installing them needs root, and there is no sudo here. Run as root, then run this again:" \
            "  apt-get update && apt-get install -y --no-install-recommends xvfb xterm lintian sqlite3" \
            "  sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen && locale-gen"; do
  grep -qxF -e "$line" -e "deps.sh: $line" "$scratch/said" || fail "no sudo" "it did not say \"$line\": $said"
done
if grep -q "command not found" "$scratch/said"; then fail "no sudo" "$said"; fi

run "missing, sudo" 1000 yes yes "${missing[@]}"
[ "$rc" = 0 ] || fail "sudo" "deps.sh failed: $said"
grep -qx "sudo apt-get install -y -qq --no-install-recommends xvfb xterm lintian sqlite3" "$scratch/asked" ||
  fail "sudo" "it asked for: $asked"

run "missing, root" 0 no yes "${missing[@]}"
[ "$rc" = 0 ] || fail "root" "deps.sh failed: $said"
[ "$(cat "$scratch/asked")" = "apt-get update -qq
apt-get install -y -qq --no-install-recommends xvfb xterm lintian sqlite3" ] || fail "root" "it asked for: $asked"

exit "$failed"
