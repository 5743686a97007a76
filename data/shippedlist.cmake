# cmake -DWORLDS=<worlds folder> -DFILES=<list of files, one a line> -DOUT=<digest list> -P shippedlist.cmake
#
# Writes the digest list of the shipped worlds' files: one "<SHA-256>  <path in the worlds folder>"
# a line, as sha256sum writes them, so that `sha256sum -c` checks an install by hand too.
cmake_minimum_required(VERSION 3.25)

foreach(var WORLDS FILES OUT)
  if(NOT ${var})
    message(FATAL_ERROR "shippedlist.cmake needs -D${var}=...")
  endif()
endforeach()

file(STRINGS ${FILES} files)
set(lines "")
foreach(file IN LISTS files)
  file(RELATIVE_PATH name ${WORLDS} ${file})
  if(name MATCHES "^\\.\\./")
    message(FATAL_ERROR "${file} is not in the worlds folder ${WORLDS}")
  endif()
  file(SHA256 ${file} digest)
  string(APPEND lines "${digest}  ${name}\n")
endforeach()
file(WRITE ${OUT}.part "${lines}")
file(RENAME ${OUT}.part ${OUT})
