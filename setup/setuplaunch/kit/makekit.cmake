# Makes the installer kit: the product staged by its install rules and packed into the archive,
# the installer's programs with the libraries of the build they load, and the kit's two text files.
# Variables: BUILD, KIT, WORK, EIAPACK, PROGRAMS (setuplaunch and libsetupsteps.so), FILES,
# INSTALLINTO (setup/installinto.cmake, which installs without writing the build tree).
# Run under umask 022 (CMake cannot set it: the kit's build step does), so that nothing it makes is
# open to others' writes from its first byte. All is made in WORK, a folder of its own that only
# its maker may enter (0700, which no default ACL above opens), and the kit, its files' modes set
# there, moved to KIT by one rename: a kit others could change while it is made would install what
# they put in it for whoever runs it.
set(stage ${WORK}/stage)
set(made ${WORK}/kit)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND mkdir -m 0700 ${WORK} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -DBUILD=${BUILD} -DPREFIX=${stage} -DMANIFEST=${WORK}/installed.txt
                        -DWORK=${WORK}/script -P ${INSTALLINTO}
                COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
# The machine's settings store the install rules wrote is the machine's state, no file of the kit:
# the settings step writes the install's defaults into its store where they are missing, so that
# installing again keeps what the owner set. The install list names it all the same, for the
# uninstaller.
set(store machine-settings.db)
file(GLOB stores ${stage}/${store}*)
file(REMOVE ${stores})
# The product's install list, merged into the install's own when the installation is confirmed: what
# the uninstaller removes.
function(segment out tag value)
  string(LENGTH "${value}" length)
  set(${out} "${tag}[${length}]${value}" PARENT_SCOPE)
endfunction()
file(GLOB_RECURSE items LIST_DIRECTORIES true RELATIVE ${stage} ${stage}/*)
list(APPEND items ${store})
list(SORT items)
segment(name "[NAM]" "FREEWARE")
segment(title "[TYP]" "Talvo 3D Desktop")
segment(owner "[UBY]" "FREEWARE")
set(list "${name}${title}\n")
foreach(item IN LISTS items)
  set(tag "[FIL]")
  if(IS_DIRECTORY ${stage}/${item})
    set(tag "[DIR]")
  endif()
  segment(entry ${tag} "${item}")
  string(APPEND list "${entry}${owner}\n")
endforeach()
file(MAKE_DIRECTORY ${stage}/temp ${made})
file(WRITE ${stage}/temp/RINSLIST.RDR "${list}")
execute_process(COMMAND ${EIAPACK} ${stage} ${made}/setuplaunch.eia COMMAND_ERROR_IS_FATAL ANY)

# The build's own libraries the programs load lie beside them in the kit (their run path is $ORIGIN).
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES ${PROGRAMS}
  RESOLVED_DEPENDENCIES_VAR resolved
  UNRESOLVED_DEPENDENCIES_VAR unresolved
  DIRECTORIES ${BUILD}/bin
  POST_INCLUDE_REGEXES "^${BUILD}/bin/"
  POST_EXCLUDE_REGEXES ".*")
# Only its maker may write in the kit and its files, whatever the modes of the files it copies.
set(program_modes OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(file_modes OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(COPY ${PROGRAMS} ${resolved} DESTINATION ${made} FOLLOW_SYMLINK_CHAIN FILE_PERMISSIONS ${program_modes})
file(COPY ${FILES}/setuplaunch.cfg ${FILES}/ISUTalvo.TYP DESTINATION ${made} FILE_PERMISSIONS ${file_modes})
file(CHMOD ${made}/setuplaunch.eia ${made}/setuplaunch.chk PERMISSIONS ${file_modes})
file(CHMOD ${made} PERMISSIONS ${program_modes})
file(REMOVE_RECURSE ${KIT})
file(RENAME ${made} ${KIT})
file(REMOVE_RECURSE ${WORK})
message(STATUS "Installer kit: ${KIT}")
