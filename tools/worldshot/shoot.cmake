# cmake -DWORLDSHOT=<program> -DWORLD=<world> -DSHOTS=<folder> -DPICTURE=<name> [-DEXTRA=<a,b>] [-DFAILS=1]
#     -P shoot.cmake
#
# Renders the world into SHOTS/PICTURE (EXTRA: worldshot's options, comma-separated), where it stays to be looked at. A user who
# cannot write SHOTS (the build tree is another user's) renders into the run's scratch folder instead.
# worldshot runs as a user of its own: its home, settings and error log lie in a scratch folder of
# the run's own under TMPDIR, removed afterwards, never in the user's. FAILS: the shot must fail.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" extra "${EXTRA}")
execute_process(COMMAND mktemp -d -t talvo_worldshot-XXXXXX OUTPUT_VARIABLE scratch
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE made)
if(NOT made EQUAL 0 OR NOT IS_DIRECTORY "${scratch}")
  message(FATAL_ERROR "No scratch folder for the run (${made}).")
endif()
set(ENV{HOME} ${scratch}/home)
foreach(xdg IN ITEMS DATA CONFIG CACHE STATE)
  string(TOLOWER ${xdg} folder)
  set(ENV{XDG_${xdg}_HOME} ${scratch}/home/${folder})
endforeach()
# The lock folder lies in the password file's home whatever HOME says: the run names its own.
set(ENV{TALVO_LOCK_HOME} ${scratch}/home)
file(MAKE_DIRECTORY ${scratch}/home)

set(folder ${SHOTS})
execute_process(COMMAND test -w ${SHOTS} RESULT_VARIABLE readOnly)
if(FAILS OR NOT readOnly EQUAL 0)
  set(folder ${scratch})
endif()
execute_process(COMMAND ${WORLDSHOT} ${WORLD} ${folder}/${PICTURE} ${extra}
                RESULT_VARIABLE shot)
file(REMOVE_RECURSE ${scratch})
if(FAILS AND shot EQUAL 0)
  message(FATAL_ERROR "worldshot rendered a world it should have refused.")
elseif(NOT FAILS AND NOT shot EQUAL 0)
  message(FATAL_ERROR "worldshot failed (${shot}).")
endif()
