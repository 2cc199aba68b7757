# The licence texts and notices of everything the Windows folder ships, in licences/, with
# NOTICE.txt naming each part, its licence and where its source is. The texts come from the
# Debian packages that the parts are built from or with.
find_program(DPKG_QUERY dpkg-query)

# Returns in OUT "SOURCE VERSION" of the Debian source package that built PACKAGE.
function(cuberoot_debian_source out package)
    set(${out} "" PARENT_SCOPE)
    if(DPKG_QUERY)
        execute_process(COMMAND ${DPKG_QUERY} -W "-f=\${source:Package} \${source:Version}"
                                ${package}
                        OUTPUT_VARIABLE source RESULT_VARIABLE status ERROR_QUIET)
        if(status EQUAL 0)
            set(${out} "${source}" PARENT_SCOPE)
        endif()
    endif()
endfunction()

# Qt's copyright file is the same in every package of Debian's qt6-base; qt6-base-dev-tools keeps
# its name across releases, where Debian 13 renamed libqt6core6.
set(licence_files
    /usr/share/common-licenses/LGPL-3 LGPL-3.txt
    /usr/share/common-licenses/GPL-3 GPL-3.txt
    /usr/share/doc/qt6-base-dev-tools/copyright Qt-copyright.txt
    /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright GCC-runtime-copyright.txt
    /usr/share/doc/mingw-w64-x86-64-dev/copyright MinGW-w64-copyright.txt)
while(licence_files)
    list(POP_FRONT licence_files from to)
    if(NOT EXISTS ${from})
        message(FATAL_ERROR "${from} missing: the Windows packages need it among their licences")
    endif()
    install(FILES ${from} DESTINATION licences RENAME ${to})
endwhile()

cuberoot_debian_source(qt_source qt6-base-dev-tools)
cuberoot_debian_source(gcc_source gcc-mingw-w64-x86-64-posix-runtime)
cuberoot_debian_source(mingw_source mingw-w64-x86-64-dev)
foreach(name IN ITEMS qt_source gcc_source mingw_source)
    if(NOT ${name})
        message(FATAL_ERROR "dpkg-query cannot name the Debian source of the Windows run-time")
    endif()
endforeach()
string(REPLACE " " "=" qt_fetch "${qt_source}")
# The options Qt for Windows was configured with, which scripts/windows.sh keeps beside it.
get_filename_component(qt_prefix "${Qt6_DIR}/../../.." ABSOLUTE)
if(NOT EXISTS ${qt_prefix}/configure-options.txt)
    message(FATAL_ERROR
            "${qt_prefix} has no configure-options.txt: build Qt with scripts/windows.sh")
endif()
file(STRINGS ${qt_prefix}/configure-options.txt qt_options)
list(POP_FRONT qt_options)
string(REPLACE "-G;" "-G " qt_options "${qt_options}")
list(JOIN qt_options "\n        " qt_options)
# Set by scripts/windows.sh when Qt was built from the source package's upstream tarball alone.
set(CUBEROOT_QT_UPSTREAM_SOURCE "" CACHE STRING
    "The upstream tarball of Debian's qt6-base that Qt for Windows was built from, unpatched")
if(CUBEROOT_QT_UPSTREAM_SOURCE)
    string(CONCAT qt_built_from "its upstream tarball alone, ${CUBEROOT_QT_UPSTREAM_SOURCE},\n"
                  "    without Debian's patches")
else()
    set(qt_built_from "Qt's source with Debian's patches")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/NOTICE.txt.in ${CMAKE_CURRENT_BINARY_DIR}/NOTICE.txt.gen
               @ONLY)
# The style plugin's file name is known at generation time.
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/NOTICE.txt
     INPUT ${CMAKE_CURRENT_BINARY_DIR}/NOTICE.txt.gen NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/NOTICE.txt DESTINATION .)
