# Run by cpack once the files are staged: gives every staged file and folder the packages' time,
# which the installer stores for each file it installs.
find_program(TOUCH touch REQUIRED)
file(GLOB_RECURSE staged LIST_DIRECTORIES true ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*)
foreach(path IN LISTS staged ITEMS ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
    execute_process(COMMAND ${TOUCH} -h -d @${CPACK_CUBEROOT_SOURCE_DATE_EPOCH} ${path}
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
