#!/usr/bin/env bash
# makedeb.sh BUILD OUT VERSION: makes OUT/talvo3d.deb from the product's install rules (the same
# manifest the installer kit packs): the install under /opt/talvo3d, its menu entries, MIME type and
# pictures under /usr/share, its copyright file and changelog under /usr/share/doc/talvo3d, Depends
# from dpkg-shlibdeps and the packages of the plug-ins, drivers and libraries the programs load at
# run time. The shipped worlds lie in /usr/share/talvo3d/worlds; the package's scripts place them in
# /opt/talvo3d/worlds, never over a world the user saved, and its removal leaves the saved ones.
# Programs, libraries and plug-ins are stripped; their debug symbols go to OUT/debug/.build-id (gdb
# finds them with "set debug-file-directory OUT/debug"). OUT/talvo3d.manifest lists every file the
# package must hold, one path a line.
set -euo pipefail
# What makedeb makes is for others to read and never to write, from its first byte, whatever the
# umask of whoever makes the package: a file another user may open for writing as it is made is
# theirs to write from then on, through the descriptor they keep, whatever mode it ends with.
umask 022
# ldconfig lies in sbin, which a user's PATH on Debian leaves out; the package is made by any user.
export PATH="$PATH:/usr/sbin:/sbin"
build=$(cd "$1" && pwd)
out=$2
version=$3
here=$(cd "$(dirname "$0")" && pwd)
prefix=/opt/talvo3d
# The folder it makes for the package is made as an install's folders are (only its maker may
# write in it, whatever the umask and a setgid folder above it hand down) and judged with the way to
# it: the install rules write the package's files below it, and refuse a way others may change.
"$build/bin/installdefaults" --make-install-folder "$out"
out=$(cd "$out" && pwd)
# Everything is made in a folder of makedeb's alone (0700, which no default ACL above opens), its
# modes set there, and what it hands out (the package, its manifest, the debug symbols) is moved
# into OUT by one rename each once closed: nothing of it is ever open in OUT, and no mode is set by
# a path another user may change.
work=$(mktemp -d "$out/debwork.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root

# The install rules run without writing the build tree (installinto.cmake), which may be another
# user's.
if ! DESTDIR=$root cmake -DBUILD="$build" -DPREFIX="$prefix" -DMANIFEST="$work/install_manifest.txt" \
     -DWORK="$work/script" -P "$here/../installinto.cmake" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  exit 1
fi
# The files the install rules name. The machine's settings store the install writes is the machine's
# state, no file of the package: postinst writes its defaults where they are missing, so installing
# again keeps what the owner set, and the purge removes it.
{ sed -e "s|^$root||" -e "s|/\./|/|g" "$work/install_manifest.txt"; echo; } | grep -v '^$' >"$work/installed"
rm -f "$root$prefix/machine-settings.db"

# What the desktop reads lives under /usr/share; the caches the install made for its own share go.
mkdir -p "$root/usr/share"
for kind in applications mime/packages pixmaps; do
  if [ -d "$root$prefix/share/$kind" ]; then
    mkdir -p "$root/usr/share/$kind"
    find "$root$prefix/share/$kind" -maxdepth 1 -type f ! -name mimeinfo.cache -exec mv -t "$root/usr/share/$kind" {} +
  fi
done
rm -rf "${root:?}$prefix/share"
# The worlds folder is the user's too (a world saved as root, whose save the package must neither
# replace nor remove): the package holds the shipped worlds apart, and its scripts place them.
shipped=/usr/share/talvo3d/worlds
mkdir -p "$root${shipped%/*}"
mv "$root$prefix/worlds" "$root$shipped"
sed -i "s|^Exec=\([^/ ]\)|Exec=$prefix/bin/\1|" "$root"/usr/share/applications/*.desktop
install -m 0644 "$here/talvo3d.desktop" "$root/usr/share/applications/talvo3d.desktop"
# The copyright file, and the changelog (whose top entry must name the version packed).
doc=/usr/share/doc/talvo3d
changed=$(sed -n '1s/^talvo3d (\([^)]*\)).*/\1/p' "$here/changelog")
if [ "$changed" != "$version" ]; then
  echo "makedeb: the changelog's top entry is for version '$changed', not $version" >&2
  exit 1
fi
install -d -m 0755 "$root$doc"
install -m 0644 "$here/copyright" "$root$doc/copyright"
gzip -9n <"$here/changelog" >"$root$doc/changelog.gz"
chmod 0644 "$root$doc/changelog.gz"
# Every folder and file of the package, of its data and of its control part alike, lets only its
# owner, root, write in it and every user read it, whatever the umask of whoever makes the package
# and whatever a setgid folder or a default ACL around its work folder hands down (the mode set
# after the file is made sets its ACL's mask): folders 0755, files 0755 where they are programs or
# scripts, else 0644, as dpkg-deb wants of a control part. A control part others may write in
# would let them change the maintainer scripts while dpkg unpacks them, before root runs them. So
# does what makedeb hands out beside the package.
close_modes() {  # close_modes PATH...: the folders and files there and below
  find "$@" -type d -exec chmod u=rwx,go=rx,g-s {} +
  find "$@" -type f -perm /111 -exec chmod u=rwx,go=rx {} +
  find "$@" -type f ! -perm /111 -exec chmod u=rw,go=r {} +
}
close_modes "$root"
sed -e "s|^$prefix/share/|/usr/share/|" -e "s|^$prefix/worlds/|$shipped/|" "$work/installed" >"$work/expected"
printf '%s\n' /usr/share/applications/talvo3d.desktop "$doc/copyright" "$doc/changelog.gz" >>"$work/expected"
sort -u "$work/expected" >"$work/talvo3d.manifest"

# Every listed file is there, and nothing else is.
(cd "$root" && find . -type f | sed 's|^\.||' | sort) >"$work/packed"
if ! diff -u "$work/talvo3d.manifest" "$work/packed"; then
  echo "makedeb: the package's files differ from the manifest" >&2
  exit 1
fi

# Our ELF files (programs, libraries, plug-ins), stripped as Debian strips them: a program of
# everything, a library of what linking does not need. The debug symbols are kept apart, by build id.
elves=()
# The shell itself tells an ELF file by its first bytes, and one readelf gives a file's build id
# and whether it is a program: the processes started for each file took a third of the package's
# time on a busy machine.
source "$here/../../cmake/elffile.sh"
while IFS= read -r -d '' file; do
  is_elf "$file" || continue
  elves+=("-e$file")
  headers=$(readelf -n -l "$file")
  id=
  if [[ $headers =~ Build\ ID:\ *([0-9a-f]+) ]]; then id=${BASH_REMATCH[1]}; fi
  if [ -n "$id" ]; then
    mkdir -p "$work/debug/.build-id/${id:0:2}"
    objcopy --only-keep-debug --compress-debug-sections "$file" "$work/debug/.build-id/${id:0:2}/${id:2}.debug"
  fi
  if [[ $headers == *"program interpreter"* ]]; then
    strip --remove-section=.comment --remove-section=.note "$file"
  else
    strip --strip-unneeded --remove-section=.comment --remove-section=.note "$file"
  fi
done < <(find "$root" -type f -print0)

# Depends: the libraries our programs and plug-ins load, by their packages.
mkdir -p "$work/shlibs/debian"
printf 'Source: talvo3d\n\nPackage: talvo3d\nArchitecture: any\n' >"$work/shlibs/debian/control"
depends=$(cd "$work/shlibs" && dpkg-shlibdeps -O --ignore-missing-info -l"$root$prefix/bin" "${elves[@]}" 2>/dev/null |
          sed -n 's/^shlibs:Depends=//p')
# And what they load by name at run time, which no linker records: Qt's platform plug-ins (which
# libqt6gui6 only recommends), Mesa's drivers (the software one is all a machine without a GPU
# driver has) and Qt's SVG plug-ins (the drawn icons of the icon picker and gatherer).
depends+=", qt6-qpa-plugins, libgl1-mesa-dri, libqt6svg6"
# And the FFmpeg libraries the media library opens by name (films and compressed pictures): their
# sonames as the library holds them, by the packages that hold them on this machine, so that the
# names follow the FFmpeg the programs were built with.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
while IFS= read -r soname; do
  # awk reads the list to its end: stopping at the match would end ldconfig by SIGPIPE now and then,
  # which pipefail takes for a failure.
  file=$(ldconfig -p |
         awk -v name="$soname" -v arch="/$multiarch/" '!found && $1 == name && index($NF, arch) { print $NF; found = 1 }')
  owner=$([ -n "$file" ] && dpkg-query -S "$(realpath "$file")" 2>/dev/null | head -n 1 || true)
  if [ -z "$owner" ]; then
    echo "makedeb: no package here holds $soname, which the media library opens" >&2
    exit 1
  fi
  package=${owner%%:*}
  grep -qE "(^|, )$package( |,|\$)" <<<"$depends" || depends+=", $package"
done < <("$here/openedbyname.sh" "$root$prefix/bin/libplatform_media.so")

control=$work/control
mkdir "$control"
cat >"$control/control" <<CONTROL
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
# What the programs made inside the install folder goes with the package: what they made in the
# temporary folder, by its names (prerm, installworlds temp), the install list the set-up program
# keeps of what it made for the uninstaller (run as root it writes there), with its lock and the new
# version a set-up program ended in the middle of a save left beside it, and the film plug-in's
# channel list, which its channel dialog keeps beside it. And what a save of one of the package's
# worlds ended in the middle of left beside it (run as root it writes there), known by the mark the
# save made it with (prerm, installworlds remove), as the next save knows it. The worlds themselves
# go before the package's files (prerm), with what saves made beside them (the copy "<world>~" only
# where the saves' record knows it as theirs), but for those the user changed, which stay until the
# package is purged, as the machine's settings do, with the journal a
# database tool's write cut short leaves beside them (which the store needs whole). The settings are
# written by renaming a changed copy over them: what a write cut short leaves of its copy (or of a
# writers' lock file it was making) goes with the package, and the writers' lock file it stood on
# goes with the settings. A file the package and its programs did not make (one root put in the
# worlds or temporary folder) stays, through the purge too, which says so.
shipped_files() { grep "^$prefix/worlds/" "$work/installed"; }
# The six letters or digits the programs draw for a name of their own (a save's new version, a lock
# file being made), as a shell pattern: what they leave is matched by that, never by a wider "*".
random=$(printf '[A-Za-z0-9]%.0s' 1 2 3 4 5 6)
# Searched in the list itself: a pipe whose reader stops at its first match may fail by chance.
if grep -q "^$prefix/worlds/.*'" "$work/installed"; then
  echo "makedeb: a shipped world's path holds a quote, which the maintainer scripts cannot name" >&2
  exit 1
fi
# The names at which a save of a shipped world cut short leaves its files beside it, as a case
# pattern (random parts as globs), by which the purge says what it finds there: the save's new file
# "<world>.XXXXXX.wsv" ("<world>.wsv" of earlier versions), and the new version of the kept copy
# (".<world>~.talvo-save.XXXXXX", or its link ".<world>~.talvo-keep.XXXXXX") and of the picture
# (".<picture>.talvo-save.XXXXXX", the picture "<world without .rwq>.bmp"). The removal
# (installworlds remove) takes what saves left there by the saves' own rule, never by these names:
# the mark a save makes its files with, and at "<world>.wsv" a whole world file of one link, older
# than the world beside it, as such a save left it; what stays at them is not known as a save's.
interrupted_save() {  # interrupted_save WORLD
  local file=$1 folder=${1%/*} name=${1##*/}
  printf "'%s.wsv' | '%s.'$random'.wsv' | '%s/.%s~.talvo-save.'$random | '%s/.%s~.talvo-keep.'$random | '%s/.%s.talvo-save.'$random" \
    "$file" "$file" "$folder" "$name" "$folder" "$name" "$folder" "${name%.*}.bmp"
}
# The copy "<world>~" and the picture beside a world go at the purge only where the removal, which
# asked the saves' record (installworlds remove), found them to be the copy a save kept and the
# picture a save wrote, and recorded them by their bytes (kProgramsCopyList, "copies.sha256"): once
# the programs are gone that record is all the purge knows. Anything else at those names is root's
# own and stays.
copies=$prefix/worlds/copies.sha256
# Each file of root's that goes is said, as the removal said it kept it: "-- Removed PATH, ...".
saved_worlds() {
  shipped_files | while IFS= read -r file; do
    # The record of what was installed is no world: nothing is saved beside it.
    if [ "$file" = "$prefix/worlds/shipped.sha256" ]; then printf "  rm -f '%s'\n" "$file"; continue; fi
    printf "  removed '%s' 'changed since it was installed'\n" "$file"
    case $file in
      *.rwq)
        below=${file#"$prefix/worlds/"}
        printf "  if recorded_by_removal '%s'; then removed '%s' 'the copy a save of %s kept'; fi\n" \
          "$below~" "$file~" "${file##*/}"
        printf "  if recorded_by_removal '%s'; then removed '%s' 'the picture a save of %s made'; fi\n" \
          "${below%.*}.bmp" "${file%.*}.bmp" "${file##*/}" ;;
    esac
  done
  printf "  rm -f '%s'\n" "$copies"
}
# What the saves of each shipped world keep for the user beside it, which the purge leaves and names
# for what it is, as the arms of a case on "$path" setting "$what": under the first free numbered
# name "<world>.~N~", the file that stood in the world's place or at its "~" copy (where its bytes
# are the shipped world's, the copy an earlier session's save kept of the world as shipped), and
# under "<picture>~" or "<picture>.~N~" a picture that stood where the world's picture goes; and at
# the copy's and the picture's own names, what the removal did not know as a save's.
kept_beside_worlds() {
  shipped_files | grep '\.rwq$' | while IFS= read -r file; do
    local name=${file##*/} picture=${file%.*}.bmp digest
    digest=$(sha256sum <"$root$shipped/${file#"$prefix/worlds/"}" | cut -c1-64)
    printf "      '%s'.~[1-9]~ | '%s'.~[1-9][0-9]~ | '%s'.~[1-9][0-9][0-9]~)\n" "$file" "$file" "$file"
    printf '        if [ "$(sha256sum <"$path" | cut -c1-64)" = %s ]; then\n' "$digest"
    printf '          what="is a copy of the shipped %s that a save kept"\n' "$name"
    printf '        else what="is a file a save of %s kept aside"; fi ;;\n' "$name"
    printf "      '%s'~ | '%s'.~[1-9]~ | '%s'.~[1-9][0-9]~ | '%s'.~[1-9][0-9][0-9]~)\n" "$picture" "$picture" "$picture" "$picture"
    printf '        what="is a picture a save of %s kept for you" ;;\n' "$name"
    printf "      '%s'~)\n" "$file"
    printf '        what="is not known as the copy a save of %s kept" ;;\n' "$name"
    printf "      '%s')\n" "$picture"
    printf '        what="is not known as the picture a save of %s made" ;;\n' "$name"
    printf '      %s)\n' "$(interrupted_save "$file")"
    printf '        what="is not known as what a save of %s left unfinished" ;;\n' "$name"
  done
}
# The folders of the worlds folder the package makes, deepest first, the worlds folder last: each
# goes once empty.
shipped_folders() {
  printf '  rmdir'
  shipped_files | sed 's|/[^/]*$||' | sort -u | awk -F/ '{ print NF " " $0 }' | sort -k1,1nr -k2 | cut -d' ' -f2- |
    while IFS= read -r folder; do printf " '%s'" "$folder"; done
  printf ' 2>/dev/null || true\n'
}
held=$prefix/.worlds-held
cat >"$control/preinst" <<PREINST
#!/bin/sh
set -e
# An upgrade from a package that held the worlds in $prefix/worlds itself would remove them, saved
# ones too: the folder waits aside until the new version places its worlds.
if [ "\$1" = upgrade ] && [ -d $prefix/worlds ] && [ ! -e $held ]; then
  mv $prefix/worlds $held
fi
PREINST
store=$prefix/machine-settings.db
cat >"$control/postinst" <<POSTINST
#!/bin/sh
set -e
if [ "\$1" = configure ]; then
  # The machine's settings are written beside any reader. A program that holds them locked keeps
  # the defaults out, never the rest of the configuration: that is said, and the rest goes on.
  if ! TALVO_MACHINE_SETTINGS=$store $prefix/bin/installdefaults; then
    echo "talvo3d: the install's default settings were not written into $store; the rest of the" \\
         "package is configured. Run $prefix/bin/installdefaults as root to write them." >&2
  fi
  if [ -d $held ] && [ ! -e $prefix/worlds ]; then mv $held $prefix/worlds; fi
  $prefix/bin/installworlds place $shipped $prefix/worlds
fi
POSTINST
cat >"$control/prerm" <<PRERM
#!/bin/sh
set -e
if [ "\$1" = remove ]; then
  $prefix/bin/installworlds remove $prefix/worlds || true
  $prefix/bin/installworlds temp $prefix/temp || true
fi
PRERM
# Programs before the marks (1.0.6 and earlier) named the folders of their processes in the temporary
# folder "p<id>-<start>" and left no mark in them (envkit's RSUnmarkedProcessFolderWhat tells such
# a folder while the programs are there): a folder named so without the mark may be theirs or root's.
mark=.talvo-process
cat >"$control/postrm" <<POSTRM
#!/bin/sh
set -e
# Whether worlds/NAME holds what a save made (the copy it kept, the picture it wrote) that the
# removal recorded, with the bytes recorded.
recorded_by_removal() {
  [ -f "$prefix/worlds/\$1" ] && [ ! -L "$prefix/worlds/\$1" ] && [ -f $copies ] || return 1
  digest=\$(sha256sum <"$prefix/worlds/\$1" | cut -c1-64)
  # A line of the record: the digest, two blanks and the name, as sha256sum writes them.
  awk -v line="\$digest  \$1" '\$0 == line { found = 1 } END { exit !found }' $copies
}
# Removes worlds/PATH, a file of root's that the purge takes, saying so and what it is (WHAT).
removed() {
  if [ -f "\$1" ] || [ -L "\$1" ]; then
    rm -f "\$1"
    echo "-- Removed \$1, \$2"
  fi
}
# What FOLDER of the temporary folder is where one of the package's programs made it, known by the
# mark it wrote into it as it made it (the program, the pid namespace its id is of, the boot it ran
# in, and the folder itself), judged as the programs' own sweep judges it (envkit's
# RemoveEndedProcessFolders): "ended" where its program ran in an earlier boot, or its id is of this
# pid namespace and no process of that id and start time runs; "running" where one does; "unjudged"
# where its id is of another namespace or its mark names none; "" for any other folder.
program_folder() {
  [ -d "\$1" ] && [ ! -L "\$1" ] && [ -f "\$1/$mark" ] && [ ! -L "\$1/$mark" ] || return 0
  [ "\$(stat -c %u "\$1" "\$1/$mark")" = "\$(printf '0\\n0')" ] || return 0
  [ "\$(wc -l <"\$1/$mark")" = 1 ] && [ "\$(wc -c <"\$1/$mark")" -le 256 ] || return 0
  set -f  # the mark's words, never patterns
  set -- "\$1" \$(cat "\$1/$mark")
  [ \$# -ge 8 ] && [ "\$2 \$3 \$4" = "talvo process folder" ] && [ "\$(stat -c '%d %i' "\$1")" = "\$7 \$8" ] || return 0
  case \$5\$6 in *[!0-9]*) return 0 ;; esac
  pid=\$5 start=\$6 pidns= boot=
  shift 8
  while [ \$# -gt 0 ]; do
    if [ "\$1" = pidns ] && [ \$# -ge 3 ] && [ -z "\$pidns" ]; then pidns="\$2 \$3"; shift 3
    elif [ "\$1" = boot ] && [ \$# -ge 2 ] && [ -z "\$boot" ]; then boot=\$2; shift 2
    else return 0; fi
  done
  thisboot=\$(cat /proc/sys/kernel/random/boot_id 2>/dev/null || true)
  if [ -n "\$boot" ] && [ -n "\$thisboot" ] && [ "\$boot" != "\$thisboot" ]; then echo ended; return 0; fi
  here=\$(stat -L -c '%d %i' /proc/self/ns/pid 2>/dev/null || true)
  if [ -z "\$pidns" ] || [ -z "\$here" ] || [ "\$pidns" != "\$here" ]; then echo unjudged; return 0; fi
  # The process's start time, field 22 of its stat, counted from the end of its name.
  now=\$(sed -n 's/.*) //p' "/proc/\$pid/stat" 2>/dev/null | cut -d' ' -f20 || true)
  if [ "\$start" != 0 ] && [ "\$now" = "\$start" ]; then echo running; else echo ended; fi
}
# What PATH in the temporary folder is, where it is or lies in a folder an earlier version's
# program may have left; "" for anything else.
unmarked_process_folder() {
  below=\${1#$prefix/temp/}
  folder=\${below%%/*}
  case \$folder in
    p*[!0-9-]* | p*-*-*) return 0 ;;
    p*[1-9]*-?*) [ ! -e "$prefix/temp/\$folder/$mark" ] || return 0 ;;
    *) return 0 ;;
  esac
  case \$below in */?*) printf 'in a folder' ;; *) printf 'a folder' ;; esac
  printf " named as an earlier version's programs named their own, without the mark that would show they made it"
}
if [ "\$1" = abort-install ] || [ "\$1" = abort-upgrade ]; then
  if [ -d $held ] && [ ! -e $prefix/worlds ]; then mv $held $prefix/worlds; fi
fi
if [ "\$1" = remove ] || [ "\$1" = purge ]; then
  rm -f $prefix/RINSLIST.RDR $prefix/.RINSLIST.RDR.lock $prefix/.RINSLIST.RDR.talvo-save.$random
  rm -f $prefix/plugins/film_rsi.cfg $prefix/plugins/.film_rsi.cfg.talvo-save.$random
  rm -f $prefix/.machine-settings.db.talvo-save.$random $prefix/.machine-settings.db.lock.$random
$(shipped_folders)
fi
if [ "\$1" = purge ]; then
  if [ -d $held ] && [ ! -e $prefix/worlds ]; then mv $held $prefix/worlds; fi
$(saved_worlds)
$(shipped_folders)
  rm -f $store $store-journal $store-wal $store-shm $prefix/.machine-settings.db.lock
  # The folders of the programs that ended, which the removal left as they ran then.
  for folder in $prefix/temp/* $prefix/temp/.[!.]* $prefix/temp/..?*; do
    if [ "\$(program_folder "\$folder")" = ended ]; then rm -rf "\$folder"; fi
  done
  rmdir $prefix/temp 2>/dev/null || true
  # What the package did not make stays, as dpkg leaves a folder of its own that holds such a file,
  # and so does what a save kept for the user: each is said for what it is.
  find $prefix/worlds $prefix/temp $held -mindepth 1 \( ! -type d -o -empty \) -print 2>/dev/null |
    while IFS= read -r path; do
      what="was not made by the package"
      case \$path in
$(kept_beside_worlds)
      $prefix/temp/*)
        earlier=\$(unmarked_process_folder "\$path")
        if [ -n "\$earlier" ]; then what="is \$earlier"; fi
        below=\${path#$prefix/temp/}
        case \$(program_folder "$prefix/temp/\${below%%/*}") in
          running) what="is in a running program's folder" ;;
          unjudged) what="is in a program's folder whose end cannot be told here" ;;
        esac ;;
      esac
      echo "talvo3d: warning: \$path \$what, so not removed" >&2
    done || true
fi
if [ "\$1" = remove ] || [ "\$1" = purge ]; then
  rmdir $prefix 2>/dev/null || true
fi
POSTRM
chmod 0755 "$control/preinst" "$control/postinst" "$control/prerm" "$control/postrm"
(cd "$root" && find opt usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$control/md5sums"
close_modes "$control"

# The archive, put together as dpkg-deb would, but for one entry: /opt itself belongs to the
# system (base-files makes it), so the package holds /opt/talvo3d and what lies under it, never
# /opt, and removing the package never tries to remove /opt.
tarball() {  # tarball DIR ARCHIVE: the entries listed on standard input, from DIR
  tar -C "$1" --no-recursion --null -T - --format=gnu --owner=0 --group=0 --numeric-owner \
      -czf "$2"
}
(cd "$control" && printf './\0' && find . -mindepth 1 -printf './%P\0' | LC_ALL=C sort -z) |
  tarball "$control" "$work/control.tar.gz"
(cd "$root" && printf './\0' && find . -mindepth 1 ! -path ./opt -printf './%P\0' | LC_ALL=C sort -z) |
  tarball "$root" "$work/data.tar.gz"
echo 2.0 >"$work/debian-binary"
(cd "$work" && ar -rcD talvo3d.deb debian-binary control.tar.gz data.tar.gz)
handed_out=("$work/talvo3d.deb" "$work/talvo3d.manifest")
if [ -d "$work/debug" ]; then handed_out+=("$work/debug"); fi
close_modes "${handed_out[@]}"
rm -rf "$out/debug"
for made in "${handed_out[@]}"; do mv -T "$made" "$out/${made##*/}"; done
echo "$out/talvo3d.deb"
