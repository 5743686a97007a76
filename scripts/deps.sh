#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t packages < <(sed -e 's/#.*//' "$here/debian-packages.txt" | tr -s ' \t' '\n' | sed '/^$/d')

# The packages on the machine, unpacked and configured, asked of dpkg at once. dpkg's status of such
# a package may be "triggers-pending" or "triggers-awaited" as well as "installed" (while another
# install runs its triggers, or until one does), and it may be held: each is installed all the same.
# dpkg-query fails when it knows one of them not at all, and still lists the others.
declare -A installed=()
while read -r name; do installed[$name]=1; done < <(
  dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null |
    awk '$4 == "installed" || $4 == "triggers-pending" || $4 == "triggers-awaited" { print $1 }' || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
# A locale with a decimal comma, so the tests can show that files keep a decimal point under it.
# The whole list is read before it is searched: grep -q ends at the first match, and a locale that
# still had lines to write would end on SIGPIPE, which pipefail would take for the locale missing.
locale_missing=false
locales=$(locale -a 2>/dev/null || true)
if ! grep -qi '^de_DE\.utf-\?8$' <<<"$locales"; then locale_missing=true; fi
[ ${#missing[@]} -gt 0 ] || [ "$locale_missing" = true ] || exit 0

# What is missing is root's to install: run as root, or through sudo; without sudo, the commands to
# run as root are said.
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    {
      [ ${#missing[@]} -eq 0 ] || echo "deps.sh: these Debian packages are missing: ${missing[*]}"
      [ "$locale_missing" = false ] || echo "deps.sh: the locale de_DE.UTF-8 is missing"
      echo "deps.sh: installing them needs root, and there is no sudo here. Run as root, then run this again:"
      [ ${#missing[@]} -eq 0 ] || echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
      [ "$locale_missing" = false ] ||
        echo "  sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen && locale-gen"
    } >&2
    exit 1
  fi
  sudo=(sudo)
fi
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ "$locale_missing" = true ]; then
  "${sudo[@]}" sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  "${sudo[@]}" locale-gen >/dev/null
fi
