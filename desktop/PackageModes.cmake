# Run by cpack once the files are staged: every staged folder is rwxr-xr-x, whatever the umask it
# was made under (the files' modes are the install rules').
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
file(GLOB_RECURSE paths LIST_DIRECTORIES true "${staged}/*")
foreach(path IN ITEMS "${staged}" LISTS paths)
    if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
        file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
             GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
endforeach()
