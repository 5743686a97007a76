# Run at install (install(SCRIPT)): the MIME database and the desktop entries' cache of the install's
# own share folder, made by the desktop's tools. They run under umask 022, and what they made gets
# its mode afterwards, so that it lets only its owner write as every file of the install does,
# whatever the installer's umask and whatever default ACL the folder above hands down (a default
# ACL takes the place of the umask; setting the mode sets the ACL's mask).
# update-mime-database is told that the share folder is one the desktop searches, which keeps it from
# noting at every install that it is not: a note the user cannot act on.
set(share "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share")
find_program(update_mime update-mime-database)
find_program(update_desktop update-desktop-database)
set(closed sh -c "umask 022 && exec \"$@\"" sh)
set(made)
if(update_mime)
  execute_process(COMMAND ${closed} env "XDG_DATA_DIRS=${share}" ${update_mime} ${share}/mime)
  # All of the MIME folder is the database but the type descriptions the install put in packages/.
  file(GLOB_RECURSE database LIST_DIRECTORIES true "${share}/mime/*")
  foreach(path IN LISTS database)
    file(RELATIVE_PATH inside "${share}/mime" "${path}")
    if(NOT IS_SYMLINK "${path}" AND NOT inside MATCHES "^packages(/|$)")
      list(APPEND made "${path}")
    endif()
  endforeach()
endif()
if(update_desktop)
  execute_process(COMMAND ${closed} ${update_desktop} ${share}/applications)
  if(EXISTS "${share}/applications/mimeinfo.cache" AND NOT IS_SYMLINK "${share}/applications/mimeinfo.cache")
    list(APPEND made "${share}/applications/mimeinfo.cache")
  endif()
endif()
if(made)
  file(CHMOD ${made} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
       DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
