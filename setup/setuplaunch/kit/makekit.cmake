# Makes the installer kit: the product staged by its install rules and packed into the archive,
# the installer's programs with the libraries of the build they load, and the kit's two text files.
# Variables: BUILD, KIT, STAGE, EIAPACK, PROGRAMS (setuplaunch and libsetupsteps.so), FILES,
# INSTALLINTO (setup/installinto.cmake, which installs without writing the build tree).
file(REMOVE_RECURSE ${STAGE} ${KIT})
execute_process(COMMAND ${CMAKE_COMMAND} -DBUILD=${BUILD} -DPREFIX=${STAGE} -DMANIFEST=${STAGE}-installed.txt
                        -DWORK=${STAGE}-script -P ${INSTALLINTO}
                COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
file(REMOVE_RECURSE ${STAGE}-installed.txt ${STAGE}-script)
# The machine's settings store the install rules wrote is the machine's state, no file of the kit:
# the settings step writes the install's defaults into its store where they are missing, so that
# installing again keeps what the owner set. The install list names it all the same, for the
# uninstaller.
set(store machine-settings.db)
file(GLOB stores ${STAGE}/${store}*)
file(REMOVE ${stores})
# The product's install list, merged into the install's own when the installation is confirmed: what
# the uninstaller removes.
function(segment out tag value)
  string(LENGTH "${value}" length)
  set(${out} "${tag}[${length}]${value}" PARENT_SCOPE)
endfunction()
file(GLOB_RECURSE items LIST_DIRECTORIES true RELATIVE ${STAGE} ${STAGE}/*)
list(APPEND items ${store})
list(SORT items)
segment(name "[NAM]" "FREEWARE")
segment(title "[TYP]" "Talvo 3D Desktop")
segment(owner "[UBY]" "FREEWARE")
set(list "${name}${title}\n")
foreach(item IN LISTS items)
  set(tag "[FIL]")
  if(IS_DIRECTORY ${STAGE}/${item})
    set(tag "[DIR]")
  endif()
  segment(entry ${tag} "${item}")
  string(APPEND list "${entry}${owner}\n")
endforeach()
file(MAKE_DIRECTORY ${STAGE}/temp ${KIT})
file(WRITE ${STAGE}/temp/RINSLIST.RDR "${list}")
execute_process(COMMAND ${EIAPACK} ${STAGE} ${KIT}/setuplaunch.eia COMMAND_ERROR_IS_FATAL ANY)

# The build's own libraries the programs load lie beside them in the kit (their run path is $ORIGIN).
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES ${PROGRAMS}
  RESOLVED_DEPENDENCIES_VAR resolved
  UNRESOLVED_DEPENDENCIES_VAR unresolved
  DIRECTORIES ${BUILD}/bin
  POST_INCLUDE_REGEXES "^${BUILD}/bin/"
  POST_EXCLUDE_REGEXES ".*")
file(COPY ${PROGRAMS} ${resolved} DESTINATION ${KIT} FOLLOW_SYMLINK_CHAIN)
file(COPY ${FILES}/setuplaunch.cfg ${FILES}/ISUTalvo.TYP DESTINATION ${KIT})
file(REMOVE_RECURSE ${STAGE})
message(STATUS "Installer kit: ${KIT}")
