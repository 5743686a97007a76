# cmake -DBUILD=<build tree> -DWORLDMAKER=<worldmaker> -DCOPIED=<list> -P asbuilt.cmake
#
# Checks that the build tree's shipped folders (worlds, media, bin/help) hold exactly what the build
# put there, and the other copied data files as they are in the sources: no file more, none less,
# none changed. The default world and the media files it needs are made afresh by the world
# generator into a scratch folder of the run's own under TMPDIR (the build tree may be another
# user's, who ran the build), removed at the end; COPIED lists the copied files as "<target in the build tree>|<source>".
# What a test wrote into these folders would be installed and packed with them.
cmake_minimum_required(VERSION 3.25)

foreach(var BUILD WORLDMAKER COPIED)
  if(NOT ${var})
    message(FATAL_ERROR "asbuilt.cmake needs -D${var}=...")
  endif()
endforeach()

execute_process(COMMAND mktemp -d -t talvo_asbuilt-XXXXXX OUTPUT_VARIABLE FRESH OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE scratch)
if(NOT scratch EQUAL 0 OR NOT IS_DIRECTORY "${FRESH}")
  message(FATAL_ERROR "No scratch folder for the world generator (${scratch}).")
endif()
execute_process(COMMAND ${WORLDMAKER} ${FRESH} RESULT_VARIABLE made OUTPUT_QUIET)
if(NOT made EQUAL 0)
  file(REMOVE_RECURSE ${FRESH})
  message(FATAL_ERROR "The world generator could not make the default world afresh (${made}).")
endif()

# What the build puts there: each file by its path in the build tree, and the file it equals (kept
# in a variable named after the path's digest).
set(expected)
file(GLOB_RECURSE generated LIST_DIRECTORIES false RELATIVE ${FRESH} ${FRESH}/*)
foreach(rel IN LISTS generated)
  list(APPEND expected ${rel})
  string(MD5 key "${rel}")
  set(from_${key} ${FRESH}/${rel})
endforeach()
file(STRINGS ${COPIED} pairs)
foreach(pair IN LISTS pairs)
  string(FIND "${pair}" "|" bar)
  string(SUBSTRING "${pair}" 0 ${bar} rel)
  math(EXPR after "${bar} + 1")
  string(SUBSTRING "${pair}" ${after} -1 source)
  list(APPEND expected ${rel})
  string(MD5 key "${rel}")
  set(from_${key} ${source})
endforeach()

set(roots worlds media bin/help)
# Folders other build steps make (the demo presentation, from the default world by the disc
# builder's code), left to the tests of those steps.
set(made_elsewhere worlds/the_star_gallery_480)
set(problems)
# The digest list of the shipped worlds' files (shippedlist.cmake) names files of the worlds folder
# with their digests as built.
set(shipped_list worlds/shipped.sha256)
list(APPEND made_elsewhere ${shipped_list})
if(NOT EXISTS ${BUILD}/${shipped_list})
  list(APPEND problems "missing: ${shipped_list}")
else()
  file(STRINGS ${BUILD}/${shipped_list} listed)
  foreach(line IN LISTS listed)
    if(NOT line MATCHES "^([0-9a-f]+)  (.+)$")
      list(APPEND problems "not a line of a digest list: ${line}")
      continue()
    endif()
    set(want ${CMAKE_MATCH_1})
    set(rel worlds/${CMAKE_MATCH_2})
    if(NOT EXISTS ${BUILD}/${rel})
      list(APPEND problems "listed but missing: ${rel}")
      continue()
    endif()
    file(SHA256 ${BUILD}/${rel} have)
    if(NOT have STREQUAL want)
      list(APPEND problems "listed with another digest: ${rel}")
    endif()
  endforeach()
endif()
# Every expected file is there as made.
foreach(rel IN LISTS expected)
  if(NOT EXISTS ${BUILD}/${rel} OR IS_DIRECTORY ${BUILD}/${rel})
    list(APPEND problems "missing: ${rel}")
    continue()
  endif()
  string(MD5 key "${rel}")
  file(SHA256 ${BUILD}/${rel} have)
  file(SHA256 ${from_${key}} want)
  if(NOT have STREQUAL want)
    list(APPEND problems "changed: ${rel}")
  endif()
endforeach()
# Nothing else is in the shipped folders: no file, link or folder the build did not make.
set(folders)
foreach(rel IN LISTS expected)
  get_filename_component(folder ${rel} DIRECTORY)
  while(folder)
    list(APPEND folders ${folder})
    get_filename_component(folder ${folder} DIRECTORY)
  endwhile()
endforeach()
foreach(root IN LISTS roots)
  file(GLOB_RECURSE present LIST_DIRECTORIES true RELATIVE ${BUILD} ${BUILD}/${root}/*)
  foreach(rel IN LISTS present)
    set(elsewhere FALSE)
    foreach(other IN LISTS made_elsewhere)
      if(rel STREQUAL other OR rel MATCHES "^${other}/")
        set(elsewhere TRUE)
      endif()
    endforeach()
    if(NOT rel IN_LIST expected AND NOT rel IN_LIST folders AND NOT elsewhere)
      list(APPEND problems "not made by the build: ${rel}")
    endif()
  endforeach()
endforeach()

file(REMOVE_RECURSE ${FRESH})
if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "The build tree's shipped files differ from what the build made "
                      "(a test must work on a copy in a folder of its own):\n  ${text}\n"
                      "Remove what no build made and build again to put the rest back.")
endif()
message(STATUS "The shipped folders of ${BUILD} hold what the build made")
