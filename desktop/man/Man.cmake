# The manual page, compressed as Debian keeps it.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/cuberoot-tester.1)
cuberoot_gzip(${CMAKE_CURRENT_LIST_DIR}/cuberoot-tester.1
              ${CMAKE_CURRENT_BINARY_DIR}/cuberoot-tester.1.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/cuberoot-tester.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
