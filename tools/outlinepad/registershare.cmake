# Run at install (install(SCRIPT)): the MIME database and the desktop entries' cache of the install's
# own share folder, made by the desktop's tools. They run under umask 022, so that what they make
# lets only its owner write as every folder of the install does, whatever the installer's umask.
# update-mime-database is told that the share folder is one the desktop searches, which keeps it from
# noting at every install that it is not: a note the user cannot act on.
set(share "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share")
find_program(update_mime update-mime-database)
find_program(update_desktop update-desktop-database)
set(closed sh -c "umask 022 && exec \"$@\"" sh)
if(update_mime)
  execute_process(COMMAND ${closed} env "XDG_DATA_DIRS=${share}" ${update_mime} ${share}/mime)
endif()
if(update_desktop)
  execute_process(COMMAND ${closed} ${update_desktop} ${share}/applications)
endif()
