#!/usr/bin/env bash
# packagingsum.sh DEB|CONTROLDIR: the SHA-256 of what a package does as it is installed, upgraded
# and removed: its maintainer scripts and the control fields written by hand, of a .deb or of a
# folder holding its control files. Left out are the fields each build works out afresh (Version,
# Installed-Size, Architecture, and Depends, which dpkg-shlibdeps finds on the machine that makes
# the package).
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 DEB|CONTROLDIR" >&2; exit 2; }
control=$1
if [ -f "$control" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  dpkg-deb -e "$control" "$work/control"
  control=$work/control
fi
[ -f "$control/control" ] || { echo "$0: no control file in $control" >&2; exit 1; }
{
  # A field runs on over the lines that start with a blank.
  awk '/^[^ \t]/ { split($0, f, ":"); skip = (f[1] ~ /^(Version|Installed-Size|Architecture|Depends)$/) }
       !skip' "$control/control"
  for script in preinst postinst prerm postrm config triggers conffiles; do
    if [ -f "$control/$script" ]; then
      printf '== %s\n' "$script"
      cat "$control/$script"
    fi
  done
} | sha256sum | cut -d' ' -f1
