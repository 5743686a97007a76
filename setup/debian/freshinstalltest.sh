#!/usr/bin/env bash
# freshinstalltest.sh DEB: what "apt-get install --no-install-recommends ./talvo3d.deb" gives a
# machine that has nothing else is enough to run Talvo. apt works out (without installing) which
# packages that install brings; their files (copied from this machine's packages, or downloaded by
# apt where this machine lacks one) and the package's own make a root folder of their own. In it
# must lie what the programs load by name at run time, which no linker records (Qt's X platform
# plug-in, Mesa's drivers, Qt's SVG plug-ins); the desktop program started in it (in a mount
# namespace of its own, on the X server CMake gives it) must show its first frame and end cleanly on
# SIGTERM; and a film must play on the walls of a world that the packaged worldshot renders there
# (the FFmpeg libraries that read it are opened by name too). Needs root, apt, a display and
# netpbm (to read the rendered picture); skips (77) without them.
set -euo pipefail
export LC_ALL=C
deb=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "skipped: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "a root folder for the program needs root"
command -v apt-get >/dev/null || skip "no apt here"
[ -n "${DISPLAY:-}" ] || skip "no display (run on an X server: cmake/ownxvfb.sh)"
command -v unshare >/dev/null || skip "no unshare here"
for tool in pngtopam ppmhist; do command -v "$tool" >/dev/null || skip "no $tool here (netpbm)"; done
# One package test at a time on this machine (the install test installs the package itself).
exec 9>/tmp/talvo3d-debtest.lock
flock 9

work=$(mktemp -d "${TMPDIR:-/tmp}/talvo3d-fresh.XXXXXX")
desktop=""
cleanup() {
  if [ -n "$desktop" ] && kill -0 "$desktop" 2>/dev/null; then kill -KILL "$desktop" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
root=$work/root

# What apt would install on a machine with no package at all.
: >"$work/status"
if ! apt-get install -s -q --no-install-recommends -o Dir::State::status="$work/status" "$deb" \
     >"$work/plan" 2>&1; then
  cat "$work/plan"
  echo "apt cannot install the package with --no-install-recommends"
  exit 1
fi
sed -n 's/^Inst \([^ ]*\) (\([^ ]*\) .*/\1 \2/p' "$work/plan" | grep -v '^talvo3d ' >"$work/packages"
[ -s "$work/packages" ] || { cat "$work/plan"; echo "apt plans no package"; exit 1; }

# The root: the merged /usr of this machine's layout, then each package's files.
mkdir -p "$root"
for top in bin sbin lib lib32 lib64 libx32; do
  if [ -L "/$top" ]; then
    mkdir -p "$root/$(readlink "/$top")"
    ln -s "$(readlink "/$top")" "$root/$top"
  fi
done
# Those this machine has are copied from it, in the version it has (an update moves no file that
# matters here); apt downloads the others.
cut -d' ' -f1 "$work/packages" | xargs dpkg-query -W -f='${Package} ${db:Status-Status}\n' 2>/dev/null |
  sed -n 's/ installed$//p' | sort >"$work/here"
sort "$work/packages" | join -v 1 - "$work/here" >"$work/fetch"
mkdir -p "$work/debs"
while read -r package version; do
  (cd "$work/debs" && apt-get download -q "$package=$version" >/dev/null 2>&1) ||
    skip "$package $version is neither on this machine nor downloadable"
done <"$work/fetch"
for file in "$work"/debs/*.deb; do
  if [ -e "$file" ]; then dpkg-deb -x "$file" "$root"; fi
done
# Files and links, not the folders (nor the machine's merged top folders, made above).
xargs dpkg-query -L <"$work/here" | while IFS= read -r path; do
  case $path in /bin | /sbin | /lib | /lib32 | /lib64 | /libx32) continue ;; esac
  if [ -L "$path" ] || [ -f "$path" ]; then printf '%s\0' "${path#/}"; fi
done | tar -C / --null --no-recursion -T - -cf - | tar -C "$root" -xf -
dpkg-deb -x "$deb" "$root"
# What the packages' scripts and dpkg's triggers would do here: the shipped worlds in their place
# (a first install places them as they are), and the loader's cache.
cp -r "$root/usr/share/talvo3d/worlds" "$root/opt/talvo3d/worlds"
mkdir -p "$root/etc"
[ -e "$root/etc/ld.so.conf" ] || echo 'include /etc/ld.so.conf.d/*.conf' >"$root/etc/ld.so.conf"
ldconfig -r "$root"

# What the programs load by name.
missing=0
for file in qt6/plugins/platforms/libqxcb.so dri/swrast_dri.so \
            qt6/plugins/imageformats/libqsvg.so qt6/plugins/iconengines/libqsvgicon.so; do
  if ! compgen -G "$root/usr/lib/*/$file" >/dev/null; then
    echo "not installed with --no-install-recommends: $file"
    missing=1
  fi
done
[ "$missing" = 0 ] || exit 1

# The desktop program in the root, on this display: its first frame, then SIGTERM ends it cleanly.
mkdir -p "$root/proc" "$root/dev" "$root/tmp" "$root/root"
chmod 1777 "$root/tmp"
# Every Debian machine has root's entry in the password database (base-passwd is essential, so apt
# plans no install of it): the desktop keeps its lock folder in the home that entry gives.
[ -e "$root/etc/passwd" ] || getent passwd root >"$root/etc/passwd"
[ -e "$root/etc/group" ] || getent group root >"$root/etc/group"
xauth=""
if [ -n "${XAUTHORITY:-}" ] && [ -f "$XAUTHORITY" ]; then
  cp "$XAUTHORITY" "$root/tmp/Xauthority"
  xauth=/tmp/Xauthority
fi
chroot=$(command -v chroot)
# What runs in the root runs in a mount namespace of its own, with the root's /proc and /dev.
inroot=(unshare --mount --propagation private -- sh -c
        'root=$1 && shift && mount -t proc proc "$root/proc" && mount --rbind /dev "$root/dev" && exec "$@"'
        sh "$root")
# And what the package's postinst writes: the machine's settings, with the install's defaults.
"${inroot[@]}" env -i TALVO_MACHINE_SETTINGS=/opt/talvo3d/machine-settings.db "$chroot" "$root" \
  /opt/talvo3d/bin/installdefaults
coproc DESKTOP {
  exec "${inroot[@]}" env -i HOME=/root DISPLAY="$DISPLAY" XAUTHORITY="$xauth" SDL_AUDIODRIVER=dummy \
    TALVO_FIRST_FRAME_FD=3 "$chroot" "$root" /opt/talvo3d/bin/talvo --window 320x240 \
    3>&1 >"$work/desktop.log" 2>&1
}
desktop=$DESKTOP_PID
line=""
read -r -t 120 line <&"${DESKTOP[0]}" || true
if [ "${line%% *}" != first-frame ]; then
  echo "the desktop showed no first frame; what it said:"
  cat "$work/desktop.log"
  exit 1
fi
kill -TERM "$desktop"
status=0
wait "$desktop" || status=$?
desktop=""
if [ "$status" != 0 ]; then
  echo "the desktop ended with $status on SIGTERM; what it said:"
  cat "$work/desktop.log"
  exit 1
fi

# A film on the walls: the film plug-in's channel 0 plays a green film, and worldshot renders the
# default world with the Hall's walls, floor and ceiling showing that channel. Without the FFmpeg
# libraries the media library opens by name the film does not open, and the surfaces show the
# pattern of a missing picture.
film=/tmp/film
world=$film/TALVO480/desktop480.rwq
mkdir -p "$root$film/home"
cp -r "$root/opt/talvo3d/worlds/TALVO480" "$root$film/"
sed -i -e '/\[INA\]\[[0-9]*\]\[Hall\] /,/^\[METI\]/{' \
       -e 's/\[PIF\]\[[0-9]*\][^[]*/[PIF][12]film_rsi.dll/' \
       -e 's/\[RSI\]\[1\]0\[RSN\]\[2\]-1/[RSI][1]1[RSN][1]0/' -e '}' "$root$world"
if ! grep -q '\[RSI\]\[1\]1\[RSN\]\[1\]0' "$root$world"; then
  echo "the default world has no surface of the Hall to show a film on"
  exit 1
fi
"$here/rawfilm.sh" "$root$film/green.avi" 64 48 0 255 0 1
printf '0\n%s\nGreen\n' "$film/green.avi" >"$root/opt/talvo3d/plugins/film_rsi.cfg"
width=320 height=240
status=0
timeout 120 "${inroot[@]}" env -i HOME="$film/home" "$chroot" "$root" /opt/talvo3d/bin/worldshot \
  "$world" "$film/shot.png" --width "$width" --height "$height" >"$work/worldshot.log" 2>&1 || status=$?
if [ "$status" != 0 ]; then
  echo "worldshot ended with $status; what it said:"
  cat "$work/worldshot.log"
  exit 1
fi
green=$(pngtopam "$root$film/shot.png" | ppmhist -noheader |
        awk '$1 <= 48 && $2 >= 160 && $3 <= 48 { n += $5 } END { print n + 0 }')
if ((green * 2 < width * height)); then
  echo "no film played on the walls: $green of $((width * height)) pixels show its green"
  # Which of the libraries the media library opens the root's own loader cannot open.
  opened=$(tr '\n' ' ' < <("$here/openedbyname.sh" "$root/opt/talvo3d/bin/libplatform_media.so"))
  loader=$(readelf -l "$root/opt/talvo3d/bin/talvo" | sed -n 's/.*program interpreter: \(.*\)]$/\1/p')
  "$chroot" "$root" "$loader" --preload "$opened" --list /opt/talvo3d/bin/talvo 2>&1 |
    grep -e 'cannot be preloaded' -e 'not found' || true
  exit 1
fi
echo "installed with --no-install-recommends ($(wc -l <"$work/packages") packages), the desktop started and"
echo "ended, and a film played on the walls"
