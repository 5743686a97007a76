# cmake -DWORLDS=<worlds folder> -DFILES=<list of files, one a line> -DOUT=<digest list> -P shippedlist.cmake
#
# Writes the digest list of the shipped worlds' files: every file of the worlds folder (the worlds
# the makers in FILES wrote, with the pictures, sounds and shapes they wrote beside them), one
# "<SHA-256>  <path in the worlds folder>" a line, as sha256sum writes them, so that `sha256sum -c`
# checks an install by hand too. An install records with it what it installed (setup/shippedworlds).
cmake_minimum_required(VERSION 3.25)

foreach(var WORLDS FILES OUT)
  if(NOT ${var})
    message(FATAL_ERROR "shippedlist.cmake needs -D${var}=...")
  endif()
endforeach()

file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE ${WORLDS} ${WORLDS}/*)
file(RELATIVE_PATH own ${WORLDS} ${OUT})
list(REMOVE_ITEM present ${own} ${own}.part)
list(SORT present)
file(STRINGS ${FILES} files)
foreach(file IN LISTS files)
  file(RELATIVE_PATH name ${WORLDS} ${file})
  if(name MATCHES "^\\.\\./")
    message(FATAL_ERROR "${file} is not in the worlds folder ${WORLDS}")
  endif()
  if(NOT name IN_LIST present)
    message(FATAL_ERROR "${file} was not made")
  endif()
endforeach()
set(lines "")
foreach(name IN LISTS present)
  file(SHA256 ${WORLDS}/${name} digest)
  string(APPEND lines "${digest}  ${name}\n")
endforeach()
file(WRITE ${OUT}.part "${lines}")
file(RENAME ${OUT}.part ${OUT})
