# cmake -DWORLDSHOT=<program> -DWORLD=<world> -DSHOTS=<folder> -DPICTURE=<name> [-DEXTRA=<a,b>] -P shoot.cmake
#
# Renders the world into SHOTS/PICTURE (EXTRA: worldshot's options, comma-separated), where it stays to be looked at. A user who
# cannot write SHOTS (the build tree is another user's) renders into a scratch folder of the run's
# own under TMPDIR instead, removed afterwards.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" extra "${EXTRA}")
set(folder ${SHOTS})
set(scratch)
execute_process(COMMAND test -w ${SHOTS} RESULT_VARIABLE readOnly)
if(NOT readOnly EQUAL 0)
  execute_process(COMMAND mktemp -d -t talvo_worldshot-XXXXXX OUTPUT_VARIABLE scratch
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE made)
  if(NOT made EQUAL 0 OR NOT IS_DIRECTORY "${scratch}")
    message(FATAL_ERROR "No scratch folder for the picture (${made}).")
  endif()
  set(folder ${scratch})
endif()
execute_process(COMMAND ${WORLDSHOT} ${WORLD} ${folder}/${PICTURE} ${extra}
                RESULT_VARIABLE shot)
if(scratch)
  file(REMOVE_RECURSE ${scratch})
endif()
if(NOT shot EQUAL 0)
  message(FATAL_ERROR "worldshot failed (${shot}).")
endif()
