# The installer is NSIS.template.in here, which cpack configures in place of its own. Run by an
# administrator it installs for all users (Program Files, HKLM, the common Start menu), else, or
# with /CurrentUser, for the user alone (their own programs folder, HKCU, their Start menu); the
# two installs are apart. An install of the same scope is replaced in its folder; an older
# version over a newer one is refused silently and asked about interactively; nothing changes
# until the files are copied; every failure ends with a status other than 0, and the
# uninstaller leaves nothing behind. The template's head lists the exit statuses.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
