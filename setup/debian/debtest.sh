#!/usr/bin/env bash
# debtest.sh DEB MANIFEST: installs the package with dpkg -i, compares the files dpkg -L lists with
# the manifest, lets the programs make what they make in the install folder (the set-up program run
# as root among them; the film plug-in's channel list, the temporary folder's files and what saves
# of the worlds leave, planted), removes and purges it (neither may warn, of /opt or anything) and
# finds nothing of it left. Installed again, a world saved and root's own files put in the worlds
# and temporary folders, removal and purge take all but root's files and what root's saves kept
# beside the world, which each says it kept, the purge naming what a save kept for what it is.
# Installed once more, a file of root's at a world's "<world>~" name (the backup `cp -b` made of a
# saved world, one kept there by hand) outlives removal and purge, which say so. Root's saves are
# the installed desktop's own (its autosave as a logout ends it), root's settings in a scratch home.
# Needs root (CI runs as root); without it, or with a talvo3d package or /opt/talvo3d already on
# the machine, it skips (77).
set -euo pipefail
deb=$1
manifest=$2
skip() { echo "skipped: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "installing a package needs root"
command -v dpkg >/dev/null || skip "no dpkg here"
# One run at a time on this machine.
exec 9>/tmp/talvo3d-debtest.lock
flock 9
dpkg -s talvo3d >/dev/null 2>&1 && skip "a talvo3d package is installed already; it is left alone"
[ -e /opt/talvo3d ] && skip "/opt/talvo3d exists already; it is left alone"

work=$(mktemp -d)
setup=""
holder=""
desktop=""
# Whatever a failed run leaves in /opt/talvo3d (which was not there before it) goes as well, so that
# the next run on this machine is not skipped.
cleanup() {
  if [ -n "$setup" ]; then kill -KILL "$setup" 2>/dev/null || true; fi
  if [ -n "$holder" ]; then kill -KILL "$holder" 2>/dev/null || true; fi
  if [ -n "$desktop" ]; then kill -KILL "$desktop" 2>/dev/null || true; fi
  dpkg -s talvo3d >/dev/null 2>&1 && dpkg --purge talvo3d >/dev/null 2>&1
  rm -rf /opt/talvo3d "$work"
}
trap cleanup EXIT
# Root's home, where root's settings are (the records of what root's saves kept among them), is a
# scratch one: for root's programs and for dpkg and the package's scripts alike.
mkdir -p "$work/home"
export HOME=$work/home
unset XDG_CONFIG_HOME TALVO_USER_SETTINGS

# Root's own settings, as the desktop's menus and the set-up sheet write them: NAME=VALUE texts of
# the desktop's key in root's settings store, made where missing with the tables the programs make
# (those of the machine's settings, which the package's postinst made).
set_root_settings() {
  local db=$HOME/.config/talvo3d/user-settings.db key pair name
  mkdir -p "${db%/*}"
  [ -s "$db" ] || sqlite3 "$store" .schema | sqlite3 "$db"
  key=$(sqlite3 "$db" "INSERT OR IGNORE INTO keys(parent, name) VALUES(NULL, 'HKEY_CURRENT_USER');
                       SELECT id FROM keys WHERE parent IS NULL AND name = 'HKEY_CURRENT_USER'")
  for name in Software talvo3d Talvo CurrentVersion; do
    key=$(sqlite3 "$db" "INSERT OR IGNORE INTO keys(parent, name) VALUES($key, '$name');
                         SELECT id FROM keys WHERE parent = $key AND name = '$name'")
  done
  for pair in "$@"; do
    sqlite3 "$db" "INSERT OR REPLACE INTO vals(key, name, type, data) VALUES($key, '${pair%%=*}', 1, '${pair#*=}')"
  done
}

# The installed desktop run by root on the default world with autosave on, until it shows its first
# frame; then SIGTERM ends it as a logout does, and its autosave saves the world, keeping the file
# it loaded beside it as "<world>~" at its first save. It talks on a channel of its own, apart from
# any other desktop root runs on this machine.
save_as_root() {  # save_as_root WORLD
  local line=""
  set_root_settings Autosave=1 SharedMemory="talvo3d-debtest-$$"
  coproc DESKTOP {
    exec env -i HOME="$HOME" PATH="$PATH" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy TALVO_FIRST_FRAME_FD=3 \
      /opt/talvo3d/bin/talvo --window 320x240 3>&1 >"$work/desktop.log" 2>&1
  }
  desktop=$DESKTOP_PID
  read -r -t 120 line <&"${DESKTOP[0]}" || true
  [ "${line%% *}" = first-frame ] || { cat "$work/desktop.log"; echo "the desktop showed no first frame"; exit 1; }
  kill -TERM "$desktop"
  wait "$desktop" || { cat "$work/desktop.log"; echo "the desktop did not end cleanly at SIGTERM"; exit 1; }
  desktop=""
  [ -f "$1~" ] || { cat "$work/desktop.log"; echo "the desktop's save kept no copy of $1"; exit 1; }
}

dpkg -i "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
# The machine's settings store is made by the install, not shipped: it holds the install's defaults.
store=/opt/talvo3d/machine-settings.db
setting() { sqlite3 "$store" "SELECT data FROM vals WHERE name = '$1' COLLATE NOCASE"; }
[ "$(setting GLibrary)" = OpenGL ] || { echo "the machine's settings hold no render library"; exit 1; }
dpkg -L talvo3d | while IFS= read -r path; do if [ -f "$path" ]; then echo "$path"; fi; done | sort >"$work/listed"
diff -u "$manifest" "$work/listed"
# The media a new room starts from (its surfaces, door and sounds) and the polygon toolkit's grid.
for file in FWW01.bmp FWF01.bmp FWC01.bmp DOR01.bmp HIT01.wav STP01.wav reductiongrid.bmp; do
  grep -qx "/opt/talvo3d/media/$file" "$work/listed" || { echo "not in the package: media/$file"; exit 1; }
done
[ -x /opt/talvo3d/bin/talvo ]
# Every folder of the package lets only root write in it, whatever the umask of whoever made the
# package (the tests make it under umask 002): another could put programs of theirs among Talvo's.
open=$(find /opt/talvo3d /usr/share/talvo3d /usr/share/doc/talvo3d -type d \
         \( -perm /7022 -o ! -user root -o ! -group root \) -printf '%m %u:%g %p\n')
[ -z "$open" ] || { echo "folders of the package that others may write in, or not root's alone:"; echo "$open"; exit 1; }
# The demo presentation the first-run wizard offers and the player shows: in the package, and placed
# in the install's worlds folder.
for file in the_star_gallery_480.rwq the_star_gallery_480.rmu; do
  grep -qx "/usr/share/talvo3d/worlds/the_star_gallery_480/$file" "$work/listed" || { echo "not in the package: $file"; exit 1; }
  [ -f "/opt/talvo3d/worlds/the_star_gallery_480/$file" ] || { echo "not installed: $file"; exit 1; }
done
grep -q '^Exec=/opt/talvo3d/bin/outlinepad ' /usr/share/applications/outlinepad.desktop

# What the programs make inside the install folder while they run: in its temporary folder their
# request and undo files, and their logs.
mkdir -p /opt/talvo3d/temp
for file in Normaliz.txt DeskCheck.txt TalvoUpg.txt Rt0000.tmp World120000.rud; do
  echo made >"/opt/talvo3d/temp/$file"
done
# A database tool's write cut short leaves the store's rollback journal beside it; a write of ours
# cut short, its changed copy.
: >/opt/talvo3d/machine-settings.db-journal
: >/opt/talvo3d/.machine-settings.db.talvo-save.Uv12Wx
# The set-up program run as root keeps its install list, and the list's lock, in the install folder:
# its first page records the user's settings keys there. It is ended once the list is written.
env -i HOME="$HOME" PATH="$PATH" QT_QPA_PLATFORM=offscreen /opt/talvo3d/bin/deskprefs >"$work/setup.log" 2>&1 &
setup=$!
for _ in $(seq 600); do
  if [ -s /opt/talvo3d/RINSLIST.RDR ] || ! kill -0 "$setup" 2>/dev/null; then break; fi
  sleep 0.1
done
kill -KILL "$setup" 2>/dev/null || true
wait "$setup" 2>/dev/null || true
setup=""
[ -s /opt/talvo3d/RINSLIST.RDR ] || { echo "the set-up program wrote no install list:"; cat "$work/setup.log"; exit 1; }
# Ended that way in the middle of a later save of the list, it leaves the list's new version beside
# it; here such a leftover is made sure of.
: >/opt/talvo3d/.RINSLIST.RDR.talvo-save.Ab12Cd
# The film plug-in's channel dialog keeps its channel list beside the plug-in, where a save of it
# ended in the middle leaves the list's new version.
printf '0\n/root/clip.avi\nClip\n' >/opt/talvo3d/plugins/film_rsi.cfg
: >/opt/talvo3d/plugins/.film_rsi.cfg.talvo-save.Ef34Gh
# The package's default world saved as root: the first save keeps the world as it was loaded beside
# it ("<world>~") and writes the world's picture beside it; then root puts the shipped world back
# over the save with cp, so that the world is as shipped again and the save's copy and picture are
# what is left of the save. A save of any world ended in the middle leaves the world's new version,
# or the picture's, or the kept copy's new version, each marked with the name it was made as.
world=/opt/talvo3d/worlds/TALVO480/desktop480.rwq
save_as_root "$world"
cp /usr/share/talvo3d/worlds/TALVO480/desktop480.rwq "$world"
# leftover FILE: makes FILE as a save makes a file of its own, root's and marked with the name it
# is made as (user.talvo3d.made-as), and as a save killed before it put the file in place leaves it.
leftover() {
  : >"$1"
  perl -e 'require "syscall.ph"; my ($file, $name, $mark) = (@ARGV, "user.talvo3d.made-as");
           syscall(&SYS_setxattr, $file, $mark, $name, length $name, 0) == 0 or die "setxattr $file: $!\n"' \
    "$1" "${1##*/}"
}
# earlier_save WORLD: what a save of an earlier version, which wrote its new file at "<world>.wsv"
# and marked nothing, left there when it was killed before it put the file in place, the world
# saved since: a whole world file, older than the world.
earlier_save() {
  cp /usr/share/talvo3d/worlds/TALVO480/desktop480.rwq "$1.wsv"
  touch -m -d "@$(($(stat -c %Y "$1") - 60))" "$1.wsv"
}
find /opt/talvo3d/worlds -iname '*.rwq' | while IFS= read -r world; do
  leftover "$(dirname "$world")/.$(basename "$world")~.talvo-save.Ij56Kl"
  earlier_save "$world"
  leftover "$world.Uv12Wx.wsv"
  picture=${world%.*}.bmp
  leftover "$(dirname "$picture")/.$(basename "$picture").talvo-save.Mn78Op"
done

# /opt is the system's: the package never owns it, so removing it never tries to remove /opt.
if grep -qx /opt <(dpkg -L talvo3d); then echo "the package lists /opt itself"; exit 1; fi
[ -s /usr/share/doc/talvo3d/copyright ] || { echo "no copyright file"; exit 1; }
changelog=$(zcat /usr/share/doc/talvo3d/changelog.gz)
[[ $changelog == "talvo3d ("* ]] || { echo "no changelog"; exit 1; }

dpkg -r talvo3d >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; exit 1; }
# The machine's settings are the machine's state: removing the package keeps them, without a word
# of it (nor of a folder left not empty), and the purge takes them.
[ -f $store ] || { echo "removing the package took the machine's settings"; exit 1; }
dpkg --purge talvo3d >>"$work/remove.log" 2>&1 || { cat "$work/remove.log"; exit 1; }
if grep -i -e 'warning' -e 'not empty' "$work/remove.log"; then
  echo "dpkg -r or --purge warned"
  exit 1
fi
left=$(while IFS= read -r path; do if [ -e "$path" ]; then echo "$path"; fi; done <"$manifest")
[ -z "$left" ] || { echo "left after dpkg -r and --purge:"; echo "$left"; exit 1; }
[ ! -e /opt/talvo3d ] || { echo "left after dpkg -r and --purge:"; find /opt/talvo3d; exit 1; }

# A world the user saved (as root) outlives installing the package again and removing it, which say
# so; the shipped world lands beside it. The purge takes it.
dpkg -i "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
save_as_root "$world"
sed -i '0,/\[NAM\]\[13\]Talvo Desktop/s//[NAM][13]Saved Desktop/' "$world"  # renamed
saved=$(sha256sum <"$world")
[ "$saved" != "$(sha256sum <"$world~")" ] || { echo "the save changed nothing"; exit 1; }
# And what the machine's owner set in its settings outlives installing again.
sqlite3 "$store" "UPDATE vals SET data = 'Software' WHERE name = 'GLibrary' COLLATE NOCASE"
dpkg -i "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
[ "$(setting GLibrary)" = Software ] ||
  { echo "installing the package again replaced the machine's settings: GLibrary is $(setting GLibrary)"; exit 1; }
[ "$(sha256sum <"$world")" = "$saved" ] || { echo "installing the package again replaced the saved world"; exit 1; }
cmp -s "$world.new" /usr/share/talvo3d/worlds/TALVO480/desktop480.rwq ||
  { echo "installing the package again put no shipped world beside the saved one"; exit 1; }
grep -qF "Kept $world, changed since it was installed; the shipped one is beside it: $world.new" "$work/install.log" ||
  { cat "$work/install.log"; echo "installing the package again did not say it kept the saved world"; exit 1; }

# Any user may read the machine's settings and keep a read transaction open on them for as long as
# they like (sqlite3, any database tool), and a program may hold them locked. Installing again once
# failed in postinst beside either, leaving the package half-configured and the worlds folder gone.
# Beside a reader it writes the install's defaults (the default render library, taken away here)
# and ends configured; beside a lock it says on stderr that it could not, and configures the rest.
configured() { dpkg-query -W -f='${Status}' talvo3d | grep -qx 'install ok installed'; }
hold() {  # hold SQL: sqlite3 runs SQL on the machine's settings and keeps what it took until released
  coproc HOLDER { exec sqlite3 "$store"; }
  holder=$HOLDER_PID
  echo "$1; SELECT 'held';" >&"${HOLDER[1]}"
  local answer=""
  while [ "$answer" != held ] && read -r -t 60 answer <&"${HOLDER[0]}"; do :; done
  [ "$answer" = held ] || { echo "sqlite3 did not take the machine's settings: $1"; exit 1; }
}
release() {
  exec {HOLDER[1]}>&-
  wait "$holder" || true
  holder=""
}
sqlite3 "$store" "DELETE FROM vals WHERE name = 'GLibrary' COLLATE NOCASE"
hold "BEGIN; SELECT count(*) FROM vals"
dpkg -i "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "installing the package again beside a reader of the machine's settings failed"; exit 1; }
[ "$(setting GLibrary)" = OpenGL ] ||
  { cat "$work/install.log"; echo "installing the package again beside a reader wrote no default render library"; exit 1; }
release
sqlite3 "$store" "DELETE FROM vals WHERE name = 'GLibrary' COLLATE NOCASE"
hold "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE"
dpkg -i "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "installing the package again beside a lock on the machine's settings failed"; exit 1; }
release
configured || { dpkg -s talvo3d; echo "installing the package again beside a lock left it half-configured"; exit 1; }
[ -f /opt/talvo3d/worlds/the_star_gallery_480/the_star_gallery_480.rwq ] && [ "$(sha256sum <"$world")" = "$saved" ] ||
  { echo "installing the package again beside a lock left the worlds out of place:"; ls -a /opt/talvo3d; exit 1; }
grep -qF "talvo3d: the install's default settings were not written into $store" "$work/install.log" ||
  { cat "$work/install.log"; echo "installing the package again beside a lock did not say what it left undone"; exit 1; }
[ -z "$(setting GLibrary)" ] || { echo "the default render library was written beside a lock"; exit 1; }
# Files root keeps in the install's worlds and temporary folders are root's: no removal takes them,
# nor one whose name only starts as the programs' own leftovers do (those end in six random letters
# or digits), nor "<file>~" beside a shipped file that is no world (root's editor's backups), which
# no program of the package makes.
ownfiles=(/opt/talvo3d/worlds/TALVO480/rootnotes.txt /opt/talvo3d/temp/rootnotes.txt /opt/talvo3d/temp/sub/data.csv
          /opt/talvo3d/worlds/TALVO480/.desktop480.rwq~.talvo-save.orig
          /opt/talvo3d/worlds/TALVO480/desktop480.rss~ /opt/talvo3d/worlds/TALVO480/wall.bmp~)
quietfiles=(/opt/talvo3d/.machine-settings.db.lock.old)
mkdir -p /opt/talvo3d/temp/sub
# Nor a folder of the temporary folder named as the programs of 1.0.6 and earlier named the folders
# of their processes, which they left without a mark, so that it may be theirs or root's: one left
# by such a program (an undo file in it, and one left empty, as an upgrade from 1.0.6 finds them)
# and a ledger of root's in a folder named for its month. Each is said to be what it is.
earlier="named as an earlier version's programs named their own, without the mark that would show they made it"
earlierfiles=(/opt/talvo3d/temp/p2024-12/ledger.txt /opt/talvo3d/temp/p31337-4242/World120000-1.rud)
earlierfolder=/opt/talvo3d/temp/p31338-4243
mkdir -m 0700 -p /opt/talvo3d/temp/p2024-12 /opt/talvo3d/temp/p31337-4242 "$earlierfolder"
# What root's saves of the shipped world kept for root: the copy of the world as shipped that an
# earlier session's save kept (at "<world>~" first, then aside under a numbered name, its bytes the
# shipped world's), a file found in the world's place kept aside, and a picture that stood where the
# world's picture goes. Each outlives the removal and the purge, which says what it is.
kept=("$world.~2~" "$world.~1~" "${world%.*}.bmp~")
keptsaid=("is a copy of the shipped desktop480.rwq that a save kept" "is a file a save of desktop480.rwq kept aside"
          "is a picture a save of desktop480.rwq kept for you")
cp /usr/share/talvo3d/worlds/TALVO480/desktop480.rwq "$world.~2~"
echo "root's world as it stood before a save" >"$world.~1~"
echo "root's photo" >"${world%.*}.bmp~"
for file in "${ownfiles[@]}" "${quietfiles[@]}" "${earlierfiles[@]}"; do echo "root's own" >"$file"; done
echo made >/opt/talvo3d/temp/Rt0000.tmp
dpkg -r talvo3d >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; exit 1; }
for file in "${ownfiles[@]}" "${quietfiles[@]}" "${kept[@]}" "${earlierfiles[@]}"; do
  [ -f "$file" ] || { echo "removing the package took root's own $file"; exit 1; }
done
[ -d "$earlierfolder" ] || { echo "removing the package took $earlierfolder"; exit 1; }
[ ! -e /opt/talvo3d/temp/Rt0000.tmp ] || { echo "removing the package left a request file in its temporary folder"; exit 1; }
for file in /opt/talvo3d/temp/rootnotes.txt /opt/talvo3d/temp/sub/data.csv; do
  grep -qxF -- "-- Kept $file, which Talvo's programs did not make" "$work/remove.log" ||
    { cat "$work/remove.log"; echo "removing the package did not say it kept $file"; exit 1; }
done
for file in "${earlierfiles[@]}"; do
  grep -qxF -- "-- Kept $file, in a folder $earlier" "$work/remove.log" ||
    { cat "$work/remove.log"; echo "removing the package did not say what $file is"; exit 1; }
done
grep -qxF -- "-- Kept $earlierfolder, a folder $earlier" "$work/remove.log" ||
  { cat "$work/remove.log"; echo "removing the package did not say what $earlierfolder is"; exit 1; }
[ "$(sha256sum <"$world")" = "$saved" ] && [ -f "$world~" ] && [ -f "${world%.*}.bmp" ] ||
  { echo "removing the package took the saved world or what its save made"; exit 1; }
[ ! -e "$world.new" ] && [ ! -e /opt/talvo3d/worlds/the_star_gallery_480 ] ||
  { echo "removing the package left its own worlds:"; find /opt/talvo3d; exit 1; }
grep -qF "Kept $world, changed since it was installed" "$work/remove.log" ||
  { cat "$work/remove.log"; echo "removing the package did not say it kept the saved world"; exit 1; }
if grep -i -e 'warning' -e 'not empty' "$work/remove.log"; then echo "dpkg -r warned, a world saved"; exit 1; fi
# The purge takes the saved world with what its save made, and leaves only root's own files, each
# said.
dpkg --purge talvo3d >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; exit 1; }
for file in "${quietfiles[@]}"; do
  [ -f "$file" ] || { echo "purging the package took root's own $file"; exit 1; }
done
for file in "${ownfiles[@]}"; do
  [ -f "$file" ] || { echo "purging the package took root's own $file"; exit 1; }
  grep -qxF "talvo3d: warning: $file was not made by the package, so not removed" "$work/remove.log" ||
    { cat "$work/remove.log"; echo "purging the package did not say it kept $file"; exit 1; }
done
for i in "${!kept[@]}"; do
  [ -f "${kept[$i]}" ] || { echo "purging the package took ${kept[$i]}, which a save kept for root"; exit 1; }
  grep -qxF "talvo3d: warning: ${kept[$i]} ${keptsaid[$i]}, so not removed" "$work/remove.log" ||
    { cat "$work/remove.log"; echo "purging the package did not say what ${kept[$i]} is"; exit 1; }
done
for file in "${earlierfiles[@]}"; do
  [ -f "$file" ] || { echo "purging the package took $file"; exit 1; }
  grep -qxF "talvo3d: warning: $file is in a folder $earlier, so not removed" "$work/remove.log" ||
    { cat "$work/remove.log"; echo "purging the package did not say what $file is"; exit 1; }
done
[ -d "$earlierfolder" ] && grep -qxF "talvo3d: warning: $earlierfolder is a folder $earlier, so not removed" "$work/remove.log" ||
  { cat "$work/remove.log"; echo "purging the package took $earlierfolder or did not say what it is"; exit 1; }
left=$(find /opt/talvo3d ! -type d | sort)
[ "$left" = "$(printf '%s\n' "${ownfiles[@]}" "${quietfiles[@]}" "${kept[@]}" "${earlierfiles[@]}" | sort)" ] ||
  { echo "left after dpkg --purge:"; echo "$left"; exit 1; }
rm -r /opt/talvo3d

# What stands at a world's "<world>~" name and at its picture's as the removal and the purge find
# them, the worlds as shipped: root keeps the default world they saved and puts the shipped one back
# with cp -b, which makes their save "desktop480.rwq~", and copies a photo over the picture the save
# wrote; and keeps a world of theirs at the star gallery's "~" name by hand, and a picture at its
# picture's, never having saved it. None is what a save made there: each outlives the removal and
# the purge, which say so.
dpkg -i "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
save_as_root "$world"
(cd "${world%/*}" && cp -b /usr/share/talvo3d/worlds/TALVO480/desktop480.rwq desktop480.rwq)
gallery=/opt/talvo3d/worlds/the_star_gallery_480/the_star_gallery_480.rwq
echo "root's own world" >"$gallery~"
[ -f "${world%.*}.bmp" ] || { echo "the desktop's save wrote no picture of $world"; exit 1; }
echo "root's photo" >"${world%.*}.bmp"
echo "root's picture" >"${gallery%.*}.bmp"
users=("$world~" "$gallery~" "${world%.*}.bmp" "${gallery%.*}.bmp")
known=("the copy a save of desktop480.rwq kept" "the copy a save of the_star_gallery_480.rwq kept"
       "the picture a save of desktop480.rwq made" "the picture a save of the_star_gallery_480.rwq made")
sums=()
for file in "${users[@]}"; do sums+=("$(sha256sum <"$file")"); done
[ "${sums[0]}" != "$(sha256sum </usr/share/talvo3d/worlds/TALVO480/desktop480.rwq)" ] ||
  { echo "cp -b kept no saved world at $world~"; exit 1; }
dpkg -r talvo3d >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; exit 1; }
[ ! -e "$world" ] && [ ! -e "$gallery" ] || { echo "removing the package left its worlds as shipped"; exit 1; }
for i in "${!users[@]}"; do
  [ -f "${users[$i]}" ] && [ "$(sha256sum <"${users[$i]}")" = "${sums[$i]}" ] ||
    { echo "removing the package took root's ${users[$i]}"; exit 1; }
  grep -qxF -- "-- Kept ${users[$i]}, not known as ${known[$i]}" "$work/remove.log" ||
    { cat "$work/remove.log"; echo "removing the package did not say it kept ${users[$i]}"; exit 1; }
done
dpkg --purge talvo3d >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; exit 1; }
for i in "${!users[@]}"; do
  [ -f "${users[$i]}" ] && [ "$(sha256sum <"${users[$i]}")" = "${sums[$i]}" ] ||
    { echo "purging the package took root's ${users[$i]}"; exit 1; }
  grep -qxF "talvo3d: warning: ${users[$i]} is not known as ${known[$i]}, so not removed" \
    "$work/remove.log" || { cat "$work/remove.log"; echo "purging the package did not say what ${users[$i]} is"; exit 1; }
done
left=$(find /opt/talvo3d ! -type d | sort)
[ "$left" = "$(printf '%s\n' "${users[@]}" | sort)" ] || { echo "left after dpkg --purge:"; echo "$left"; exit 1; }
rm -r /opt/talvo3d
echo "installed, listed as the manifest says, removed without a trace; a saved world and the machine's settings" \
     "outlived reinstall and removal; reinstalling beside a reader of the settings wrote them, beside a lock said so;" \
     "root's own files in the install outlived removal and purge, said, and so did root's files at a world's ~ and picture's names"

# What stands beside a world root saved at names of the form a save gives its unfinished files, and
# what the purge takes of root's, as `dpkg -r` and `dpkg --purge` meet them while root's desktop
# runs. The removal takes what a save left unfinished only by the mark the save made it with (the
# saves' own rule): root's "desktop480.rwq.backup.wsv" (six letters where a save's random part
# goes), root's own "desktop480.rwq.wsv" (the name earlier versions' saves wrote their new file
# under, unmarked, which holds no world) and a copy's link a save left stay, said. It says what the
# folder of the desktop still running in the temporary folder is, and the purge, the desktop ended,
# takes it. The purge takes root's saved world with the copy and the picture its save made, naming
# each.
dpkg -i "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
save_as_root "$world"
sed -i '0,/\[NAM\]\[13\]Talvo Desktop/s//[NAM][13]Saved Desktop/' "$world"
folder=${world%/*}
leftover "$world.Ab12Cd.wsv"
unfinished=("$world.backup.wsv" "$world.wsv" "$folder/.desktop480.rwq~.talvo-keep.Qr90St")
for file in "${unfinished[@]}"; do echo "root's own" >"$file"; done
# The desktop, running on as the package goes, with its folder in the temporary folder.
set_root_settings Autosave=0
coproc DESKTOP {
  exec env -i HOME="$HOME" PATH="$PATH" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy TALVO_FIRST_FRAME_FD=3 \
    /opt/talvo3d/bin/talvo --window 320x240 3>&1 >"$work/desktop.log" 2>&1
}
desktop=$DESKTOP_PID
line=""
read -r -t 120 line <&"${DESKTOP[0]}" || true
[ "${line%% *}" = first-frame ] || { cat "$work/desktop.log"; echo "the desktop showed no first frame"; exit 1; }
running=$(find /opt/talvo3d/temp -mindepth 1 -maxdepth 1 -name "p$desktop-*")
[ -n "$running" ] || { ls -la /opt/talvo3d/temp; echo "the running desktop has no folder in the temporary folder"; exit 1; }
dpkg -r talvo3d >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; exit 1; }
[ ! -e "$world.Ab12Cd.wsv" ] || { echo "removing the package left what a save left unfinished"; exit 1; }
for file in "${unfinished[@]}"; do
  [ "$(cat "$file" 2>/dev/null)" = "root's own" ] || { echo "removing the package took root's $file"; exit 1; }
  grep -qxF -- "-- Kept $file, not known as what a save of desktop480.rwq left unfinished" "$work/remove.log" ||
    { cat "$work/remove.log"; echo "removing the package did not say it kept $file"; exit 1; }
done
grep -qxF -- "-- Kept $running, a running program's folder" "$work/remove.log" && [ -d "$running" ] ||
  { cat "$work/remove.log"; echo "removing the package did not keep $running as a running program's folder"; exit 1; }
kill -KILL "$desktop"
wait "$desktop" 2>/dev/null || true
desktop=""
dpkg --purge talvo3d >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; exit 1; }
for said in "$world, changed since it was installed" "$world~, the copy a save of desktop480.rwq kept" \
            "${world%.*}.bmp, the picture a save of desktop480.rwq made"; do
  grep -qxF -- "-- Removed $said" "$work/remove.log" ||
    { cat "$work/remove.log"; echo "purging the package did not say it removed ${said%%,*}"; exit 1; }
done
for file in "${unfinished[@]}"; do
  grep -qxF "talvo3d: warning: $file is not known as what a save of desktop480.rwq left unfinished, so not removed" \
    "$work/remove.log" || { cat "$work/remove.log"; echo "purging the package did not say what $file is"; exit 1; }
done
left=$(find /opt/talvo3d ! -type d | sort)
[ "$left" = "$(printf '%s\n' "${unfinished[@]}" | sort)" ] && [ ! -e "$running" ] ||
  { echo "left after dpkg --purge:"; find /opt/talvo3d; exit 1; }
rm -r /opt/talvo3d

# Removed as a service or `env -i` starts dpkg, with no HOME, the package finds root's settings in
# root's home by root's account (here the scratch home, put in /root's place for dpkg alone), and
# with them the records of what root's saves made: the purge takes the copy and picture a save
# made beside the world root saved, and leaves nothing.
if unshare -m true 2>/dev/null; then
  dpkg -i "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
  save_as_root "$world"
  sed -i '0,/\[NAM\]\[13\]Talvo Desktop/s//[NAM][13]Saved Desktop/' "$world"
  without_home() {  # without_home COMMAND...: as root's, with no environment but PATH, root's home the scratch one
    unshare -m sh -c 'mount --bind "$1" /root && shift && exec env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"' \
      sh "$HOME" "$@"
  }
  without_home dpkg -r talvo3d >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; exit 1; }
  without_home dpkg --purge talvo3d >>"$work/remove.log" 2>&1 || { cat "$work/remove.log"; exit 1; }
  if grep -i -e 'warning' -e 'not empty' "$work/remove.log"; then echo "dpkg -r or --purge without HOME warned"; exit 1; fi
  [ ! -e /opt/talvo3d ] || { echo "left after dpkg -r and --purge without HOME:"; find /opt/talvo3d; exit 1; }
else
  echo "not tried: removing without HOME (unshare cannot give dpkg a home of its own here)"
fi
echo "what saves left unfinished went by their mark, root's files at their names stayed, said; a running desktop's" \
     "folder was said and purged once it ended; the purge named root's saved world and its save's files as it" \
     "removed them; without HOME the removal knew what root's saves made"
