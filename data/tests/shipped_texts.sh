#!/usr/bin/env bash
# shipped_texts.sh BUILD VERSION: what the install ships (the programs, libraries, plug-ins, sheets
# and help pages of BUILD's bin and plugins, and README.TXT) says nothing that is untrue on Linux
# and none of the slips below, and README.TXT names the product's version, VERSION.
set -uo pipefail
build=$1
version=$2
failed=0

# Texts no shipped file may hold, anywhere in it, read as a menu or button shows them: without the
# "&" that marks an accelerator key.
anywhere=(
  "Please associate it with NOTEPAD.EXE"   # no program here is told to open text files
  "Windows is unable to"
  "Please right-click your CD and autoplay"
  "Display Properties"                     # the screen-saver settings
  "Windows Display Mode"
  "Windows mouse usage"
  "intialised"
  "3D converion"                           # the converter plug-ins' captions
  "abandonned"
  "sreensaver"
  "lcation"
  ".dlll"                                  # the plug-in browsers' filters
  "[.rcv]"                                 # statement files end ".rvc"
  "Shape WIzard"
  "Contol Settings"
  "tesselated"
  "Tesselation"
  "occured"
  "data from Registry"                     # the set-up program names the settings store it read
  "Restart Your Computer"                  # nothing restarts: the user logs out and in
  "ExitInstance() in"                      # the error log's closing entry
  "Sub-release"                            # the About box gives the version as README.TXT does
  "openGL"
  " mS]"
  "Start  Talvo"
  "desktop  on"
)
# Whole texts (a string of its own) that a program may not hold: button and key names.
whole=(
  "nimbrelprefs:about"                     # the About button
  "controlprefs:Add"                       # the keypad's + and -
  "controlprefs:Subtract"
)

# What each file shows: the read-only data of a program, library or plug-in (its string
# literals; not its symbols or debug names), or the whole of any other file.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=()
source "$(dirname "$0")/../../cmake/elffile.sh"
while IFS= read -r -d '' file; do
  if is_elf "$file"; then
    shown=$work/${file#"$build"/}
    mkdir -p "${shown%/*}"
    objcopy -O binary --only-section=.rodata "$file" "$shown" 2>/dev/null || cp "$file" "$shown"
    files+=("$shown")
  else
    files+=("$file")
  fi
done < <(find "$build/bin" "$build/plugins" -type f -print0)
files+=("$build/README.TXT")

# Each file as it reads without accelerator marks, under the name it is reported by.
declare -A shownAs
bares=()
mkdir -p "$work/bare"
for file in "${files[@]}"; do
  bare=$work/bare/${#bares[@]}
  tr -d '&' <"$file" >"$bare"
  shownAs[$bare]=$file
  bares+=("$bare")
done

for text in "${anywhere[@]}"; do
  if found=$(grep -a -l -F -e "$text" "${bares[@]}"); then
    echo "\"$text\" is shipped in:"
    while IFS= read -r bare; do
      printf '  %s\n' "${shownAs[$bare]}" | sed -e "s|^  $work/|  $build/|"
    done <<<"$found"
    failed=1
  fi
done
for entry in "${whole[@]}"; do
  program=${entry%%:*}
  text=${entry#*:}
  if grep -a -z -x -F -q -e "$text" "$work/bin/$program"; then
    echo "\"$text\" is shipped in $program"
    failed=1
  fi
done

headline=$(head -n 1 "$build/README.TXT" | tr -d '\r')
case $headline in
  *" $version (build "*) ;;
  *) echo "README.TXT's headline \"$headline\" does not name version $version"; failed=1 ;;
esac
[ "$failed" = 0 ] && echo "the shipped texts hold none of the $(( ${#anywhere[@]} + ${#whole[@]} )) texts"
exit "$failed"
