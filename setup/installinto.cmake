# Runs the build tree's install rules into PREFIX (under $ENV{DESTDIR} when it is set) and writes the
# files they installed, one path a line, to MANIFEST: what "cmake --install BUILD --prefix PREFIX"
# does, without writing the build tree. CMake's install script ends by writing install_manifest.txt
# into the build tree, which a user who may only read the tree cannot do; this runs a copy of the
# script without that ending, made in WORK (a folder of the caller's).
# Usage: cmake -DBUILD=... -DPREFIX=... -DMANIFEST=... -DWORK=... -P installinto.cmake
foreach(variable IN ITEMS BUILD PREFIX MANIFEST WORK)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "installinto.cmake: ${variable} is not set")
  endif()
endforeach()

# The install rules run under a umask that leaves the group and others no write right, whatever the
# caller's (what else it closes stays closed), so that nothing they copy is open to another user's
# write at any moment: CMake cannot set its umask, so the script runs itself again under one. Its
# errors go into its output stream: CMake passes a child's two streams on in pieces as they come,
# which would cut a line of one with the other's.
if(NOT INSTALLINTO_CLOSED)
  execute_process(COMMAND sh -c "umask go-w && exec \"$@\" 2>&1" sh ${CMAKE_COMMAND} -DINSTALLINTO_CLOSED=1
                          -DBUILD=${BUILD} -DPREFIX=${PREFIX} -DMANIFEST=${MANIFEST} -DWORK=${WORK}
                          -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE installed)
  if(NOT installed EQUAL 0)
    message(FATAL_ERROR "installinto.cmake: the install rules failed")
  endif()
  return()
endif()

set(script ${BUILD}/cmake_install.cmake)
file(READ ${script} rules)
# The ending begins with the first test of the component or of a local-only install that is not
# inside an install rule; it may hold no further rule.
string(REGEX MATCH "\nif\\(CMAKE_INSTALL_(COMPONENT|LOCAL_ONLY)\\)\n.*$" ending "${rules}")
if(NOT ending OR NOT ending MATCHES "install_manifest" OR ending MATCHES "include\\(|file\\(INSTALL")
  message(FATAL_ERROR "installinto.cmake: ${script} does not end in the install manifest as expected")
endif()
string(LENGTH "${rules}" whole)
string(LENGTH "${ending}" cut)
math(EXPR kept "${whole} - ${cut}")
string(SUBSTRING "${rules}" 0 ${kept} rules)
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/cmake_install.cmake "${rules}\n")

set(CMAKE_INSTALL_PREFIX ${PREFIX})
include(${WORK}/cmake_install.cmake)
string(REPLACE ";" "\n" installed "${CMAKE_INSTALL_MANIFEST_FILES}")
file(WRITE ${MANIFEST} "${installed}\n")
