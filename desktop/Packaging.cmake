# CPack settings: `cpack -G DEB` in the build tree makes the Debian package of the installed
# program. Included from the top-level CMakeLists.txt after every install rule.
set(CPACK_PACKAGE_NAME cuberoot-tester)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The cuberoot-tester developers")
set(CPACK_PACKAGE_CONTACT "${CUBEROOT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tester for an integer cube root routine")
set(CPACK_PACKAGE_DESCRIPTION
    "A one-window program: type a 32-bit whole number, in decimal or in
hexadecimal after a $, press GO, and it shows the integer cube root
truncated toward zero and the remainder, so that the number is the cube
of the root plus the remainder. A magnitude of 2^30 or more gives root 0
and the number itself as remainder.")
set(CPACK_STRIP_FILES ON)
# The installer's script lines reach it as written, quotes and all.
set(CPACK_VERBATIM_VARIABLES ON)
# Every time stamp in the .deb and the zip is CUBEROOT_SOURCE_DATE_EPOCH, which cpack reads from
# CPackOptions.cmake.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/desktop/CPackOptions.cmake)
set(CPACK_CUBEROOT_SOURCE_DATE_EPOCH ${CUBEROOT_SOURCE_DATE_EPOCH})

if(UNIX AND NOT APPLE AND NOT CPACK_GENERATOR)
    set(CPACK_GENERATOR DEB)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
# dpkg-shlibdeps finds the shared libraries. libqt6gui6 only recommends qt6-qpa-plugins, which
# holds the X platform plugin; the window's Arial and Courier New resolve to the Liberation fonts.
# Qt's own face, "Sans Serif", for the error box and the menus, is DejaVu Sans: with the
# Liberation fonts alone fontconfig gives Liberation Mono. The error box's icon and the menu's
# come from the desktop's icon theme, which is SVG on Plasma (Breeze): without Qt's SVG icon
# engine they are blank. It is in qt6-svg-plugins from Debian's Qt 6.7.2-5 on, which libqt6gui6
# only recommends, and in libqt6svg6 before (Debian 12).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-liberation, qt6-qpa-plugins, \
qt6-svg-plugins | libqt6svg6 (<< 6.7.2-5~)")
# On a Wayland desktop the window is native with Qt's Wayland plugin, and goes through Xwayland
# without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

# On Windows: a zip of the program's folder, and an installer (see windows/Installer.cmake) with a
# Start-menu shortcut and an entry in Add/Remove Programs; /S runs the installer and the
# uninstaller silently. The installer is a 64-bit Unicode one.
if(WIN32)
    if(NOT CPACK_GENERATOR)
        set(CPACK_GENERATOR ZIP NSIS)
    endif()
    set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win64)
    set(CPACK_PACKAGE_INSTALL_DIRECTORY ${CPACK_PACKAGE_NAME})
    set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ${CPACK_PACKAGE_NAME})
    set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
    # SetDateSave off: the installer keeps no file times, which would be the build's.
    set(CPACK_NSIS_DEFINES "SetDateSave off
  VIProductVersion ${PROJECT_VERSION}.0
  VIFileVersion ${PROJECT_VERSION}.0
  VIAddVersionKey ProductName 'Cube Root Tester'
  VIAddVersionKey ProductVersion ${PROJECT_VERSION}
  VIAddVersionKey FileVersion ${PROJECT_VERSION}
  VIAddVersionKey FileDescription 'Installs and uninstalls Cube Root Tester ${PROJECT_VERSION}'
  VIAddVersionKey CompanyName '${CPACK_PACKAGE_VENDOR}'
  VIAddVersionKey LegalCopyright 'Copyright (c) 2026 The cuberoot-tester developers, MIT License'")
    set(CPACK_NSIS_PACKAGE_NAME "Cube Root Tester")
    set(CPACK_NSIS_DISPLAY_NAME "Cube Root Tester")
    set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/desktop/windows/cuberoot-tester.ico)
    set(CPACK_NSIS_MUI_UNIICON ${CPACK_NSIS_MUI_ICON})
    set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
    include(${PROJECT_SOURCE_DIR}/desktop/windows/Installer.cmake)
endif()

include(CPack)
