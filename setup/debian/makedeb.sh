#!/usr/bin/env bash
# makedeb.sh BUILD OUT VERSION: makes OUT/talvo3d.deb from the product's install rules (the same
# manifest the installer kit packs): the install under /opt/talvo3d, its menu entries, MIME type and
# pictures under /usr/share, Depends from dpkg-shlibdeps. OUT/talvo3d.manifest lists every file the
# package must hold, one path a line.
set -euo pipefail
build=$(cd "$1" && pwd)
out=$2
version=$3
here=$(cd "$(dirname "$0")" && pwd)
prefix=/opt/talvo3d
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d "$out/debwork.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root

if ! DESTDIR=$root cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  exit 1
fi
# The files the install rules name, and the settings file the install writes.
{ sed -e "s|^$root||" -e "s|/\./|/|g" "$build/install_manifest.txt"; echo; } | grep -v '^$' >"$work/installed"
echo "$prefix/machine-settings.db" >>"$work/installed"

# What the desktop reads lives under /usr/share; the caches the install made for its own share go.
mkdir -p "$root/usr/share"
for kind in applications mime/packages pixmaps; do
  if [ -d "$root$prefix/share/$kind" ]; then
    mkdir -p "$root/usr/share/$kind"
    find "$root$prefix/share/$kind" -maxdepth 1 -type f ! -name mimeinfo.cache -exec mv -t "$root/usr/share/$kind" {} +
  fi
done
rm -rf "${root:?}$prefix/share"
sed -i "s|^Exec=\([^/ ]\)|Exec=$prefix/bin/\1|" "$root"/usr/share/applications/*.desktop
install -m 0644 "$here/talvo3d.desktop" "$root/usr/share/applications/talvo3d.desktop"
sed -e "s|^$prefix/share/|/usr/share/|" "$work/installed" >"$work/expected"
echo /usr/share/applications/talvo3d.desktop >>"$work/expected"
sort -u "$work/expected" >"$out/talvo3d.manifest"

# Every listed file is there, and nothing else is.
(cd "$root" && find . -type f | sed 's|^\.||' | sort) >"$work/packed"
if ! diff -u "$out/talvo3d.manifest" "$work/packed"; then
  echo "makedeb: the package's files differ from the manifest" >&2
  exit 1
fi

# Depends: the libraries our programs and plug-ins load, by their packages.
mkdir -p "$work/shlibs/debian"
printf 'Source: talvo3d\n\nPackage: talvo3d\nArchitecture: any\n' >"$work/shlibs/debian/control"
elves=()
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] && elves+=("-e$file")
done < <(find "$root" -type f -print0)
depends=$(cd "$work/shlibs" && dpkg-shlibdeps -O --ignore-missing-info -l"$root$prefix/bin" "${elves[@]}" 2>/dev/null |
          sed -n 's/^shlibs:Depends=//p')

mkdir -p "$root/DEBIAN"
cat >"$root/DEBIAN/control" <<CONTROL
Package: talvo3d
Version: $version
Architecture: $(dpkg --print-architecture)
Maintainer: Talvo developers <dev@talvo3d.org>
Installed-Size: $(du -sk "$root" | cut -f1)
Depends: $depends
Section: x11
Priority: optional
Homepage: https://talvo3d.org
Description: Talvo 3D desktop
 Talvo turns the desktop into a three-dimensional place to walk through:
 rooms joined by doors, with icons that open programs and documents.
CONTROL
# What the programs made inside the install folder goes with the package: the temporary folder
# (request and undo files, logs) and the settings store's side files.
cat >"$root/DEBIAN/postrm" <<POSTRM
#!/bin/sh
set -e
if [ "\$1" = remove ] || [ "\$1" = purge ]; then
  rm -rf $prefix/temp
  rm -f $prefix/machine-settings.db-wal $prefix/machine-settings.db-shm
  rmdir $prefix 2>/dev/null || true
fi
POSTRM
chmod 0755 "$root/DEBIAN/postrm"
dpkg-deb --root-owner-group -Zgzip -z1 --build "$root" "$out/talvo3d.deb" >/dev/null
echo "$out/talvo3d.deb"
