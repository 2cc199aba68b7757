# Read by cpack for each generator in turn. The archives' times come from SOURCE_DATE_EPOCH; a
# zip's DOS times are local times, so local time is UTC.
set(ENV{SOURCE_DATE_EPOCH} ${CPACK_CUBEROOT_SOURCE_DATE_EPOCH})
set(ENV{TZ} UTC0)
# The staged folders' modes, and the .deb's members', are not the builder's umask.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageModes.cmake)
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebMemberModes.cmake)
endif()
# Names the installer ...-win64-setup.exe.
if(CPACK_GENERATOR STREQUAL "NSIS")
    set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_FILE_NAME}-setup)
endif()
