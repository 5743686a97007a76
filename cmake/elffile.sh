# Sourced by the scripts that pick the ELF files (programs, libraries, plug-ins) out of a folder.

# is_elf FILE: whether FILE begins with the ELF magic. The shell reads it itself: a process or two
# started for each file of a folder cost more than the rest of such a script's work where starting a
# process is slow (tens of milliseconds on a busy machine).
is_elf() {
  local magic=
  LC_ALL=C IFS= read -r -d '' -n 4 magic <"$1" 2>/dev/null
  [ "$magic" = $'\x7fELF' ]
}
