# The Windows build: the compiler's run-time DLLs that the program needs beside it, the style
# plugin, and, when cross-built, Wine to run the tests, each in a private Wine prefix and X
# session.

# CUBEROOT_RUNTIME_DLLS: libstdc++, libgcc and winpthread, wherever this compiler keeps them.
set(CUBEROOT_RUNTIME_DLLS)
foreach(dll IN ITEMS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
    endif()
    list(APPEND CUBEROOT_RUNTIME_DLLS ${path})
endforeach()

# The linker orders a program's import table by the paths of the import libraries it reads.
# Qt's are read through a link in the build folder, whose path CMake writes relative to it
# (".qt-windows/lib/..."): that sorts before MinGW-w64's libraries in /usr wherever Qt for
# Windows lies, so that the programs' bytes do not depend on where it is kept.
set(qt_link ${CMAKE_BINARY_DIR}/.qt-windows)
file(CREATE_LINK ${QT6_INSTALL_PREFIX} ${qt_link} SYMBOLIC)
foreach(module IN ITEMS Core Gui Widgets Test)
    if(NOT TARGET Qt6::${module})
        continue()
    endif()
    get_target_property(configs Qt6::${module} IMPORTED_CONFIGURATIONS)
    foreach(config IN LISTS configs)
        get_target_property(implib Qt6::${module} IMPORTED_IMPLIB_${config})
        string(FIND "${implib}" "${QT6_INSTALL_PREFIX}/" at)
        if(NOT at EQUAL 0)
            message(FATAL_ERROR "Qt6::${module}'s import library ${implib} is not in Qt's prefix "
                                "${QT6_INSTALL_PREFIX}")
        endif()
        string(REPLACE "${QT6_INSTALL_PREFIX}/" "${qt_link}/" implib "${implib}")
        set_property(TARGET Qt6::${module} PROPERTY IMPORTED_IMPLIB_${config} ${implib})
    endforeach()
endforeach()

# CUBEROOT_STYLE_PLUGIN: the Windows style's plugin, which Qt 6.7 renamed when it added the
# Windows 11 style to it.
if(TARGET Qt6::QModernWindowsStylePlugin)
    set(CUBEROOT_STYLE_PLUGIN Qt6::QModernWindowsStylePlugin)
else()
    set(CUBEROOT_STYLE_PLUGIN Qt6::QWindowsVistaStylePlugin)
endif()

# CUBEROOT_WINE_SESSION: the command that runs a command in a private Wine prefix and X session,
# with the DLLs the tests need on Wine's path; the emulator runs each test program through it.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(WINE wine)
    if(WINE)
        set(dll_dirs ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS})
        foreach(dll IN LISTS CUBEROOT_RUNTIME_DLLS)
            get_filename_component(dir ${dll} DIRECTORY)
            get_filename_component(dir ${dir} REALPATH)
            list(APPEND dll_dirs ${dir})
        endforeach()
        list(REMOVE_DUPLICATES dll_dirs)
        set(CUBEROOT_WINE_SESSION ${PROJECT_SOURCE_DIR}/tests/wine/wine-session.sh)
        foreach(dir IN LISTS dll_dirs)
            list(APPEND CUBEROOT_WINE_SESSION --dlls ${dir})
        endforeach()
        set(CMAKE_CROSSCOMPILING_EMULATOR ${CUBEROOT_WINE_SESSION} -- ${WINE})
    else()
        message(STATUS "Wine missing: the Windows tests are built but cannot run here")
    endif()
endif()
