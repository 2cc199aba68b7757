#!/usr/bin/env bash
# Tests the Windows installer in the Wine prefix of the session that wine-session.sh made, silently
# but for one question. For all users: the program in Program Files with its licences, a Start-menu
# shortcut to it, its entry in Add/Remove Programs with size, location and quiet uninstall string;
# with the installed program running, neither a reinstall nor an uninstall changes anything, and
# both say so by their status, and interactively the installer asks to close the program;
# installing again replaces the install; the uninstall leaves nothing behind.
# For the user alone (/CurrentUser): the same in the user's own folders and registry.
#   installer.sh SETUP.exe
set -euo pipefail
[ $# -eq 1 ] || {
    echo "usage: $0 SETUP.exe" >&2
    exit 2
}
setup=$1
title='Integer cube root  tester'
version=$(basename "$setup" | sed 's/^cuberoot-tester-\(.*\)-win64-setup.exe$/\1/')
entry_path='Software\Microsoft\Windows\CurrentVersion\Uninstall\cuberoot-tester'

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

. "$(dirname "${BASH_SOURCE[0]}")/../within.sh"

# The installer's own version information, as Explorer shows it.
info=$(strings -el "$setup")
for want in ProductName ProductVersion FileVersion LegalCopyright 'Cube Root Tester' "$version"; do
    grep -qxF "$want" <<<"$info" || fail "the installer has no '$want' version string"
done

# Where Wine keeps the user's folders, as a Unix path.
unix_path() { winepath -u "$(wine cmd /c echo "$1" 2>/dev/null | tr -d '\r')" 2>/dev/null; }

# Sets the paths of an install for all users (HKLM) or for this user (HKCU).
for_scope() {
    case $1 in
    all)
        dir="$WINEPREFIX/drive_c/Program Files/cuberoot-tester"
        windir='C:\Program Files\cuberoot-tester'
        menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
        menu+="/Cube Root Tester"
        key="HKLM\\$entry_path"
        ;;
    user)
        windir=$(wine cmd /c echo '%LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
        windir+='\Programs\cuberoot-tester'
        dir=$(winepath -u "$windir")
        dir=${dir%/}
        menu="$(unix_path '%APPDATA%')/Microsoft/Windows/Start Menu/Programs/Cube Root Tester"
        key="HKCU\\$entry_path"
        ;;
    esac
}

# Checks the install: its files, the shortcut and the uninstall entry.
check_installed() {
    local file
    for file in cuberoot-tester.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll \
        libgcc_s_seh-1.dll libwinpthread-1.dll platforms/qwindows.dll \
        "$STYLE_PLUGIN" LICENSE.txt NOTICE.txt licences/LGPL-3.txt \
        licences/GPL-3.txt licences/Qt-copyright.txt licences/GCC-runtime-copyright.txt \
        licences/MinGW-w64-copyright.txt Uninstall.exe; do
        [ -f "$dir/$file" ] || fail "the install has no $file in $dir"
    done
    local shortcut="$menu/Cube Root Tester.lnk"
    [ -f "$shortcut" ] || fail "no Start-menu shortcut: $(find "$WINEPREFIX/drive_c" -name '*.lnk')"
    # No icon of its own: the shortcut shows the program's.
    local link
    link=$(strings "$shortcut" && strings -el "$shortcut")
    grep -qixF "$windir\\cuberoot-tester.exe" <<<"$link" ||
        fail "the shortcut does not lead to the installed program"

    entry=$(wine reg query "$key" 2>/dev/null | tr -d '\r') || fail "no uninstall entry $key"
    [ "$(value DisplayName)" = 'Cube Root Tester' ] || fail "DisplayName: $(value DisplayName)"
    [ "$(value DisplayVersion)" = "$version" ] || fail "DisplayVersion: $(value DisplayVersion)"
    grep -qiF "$windir\\Uninstall.exe" <<<"$(value UninstallString)" ||
        fail "UninstallString: $(value UninstallString)"
    [ "$(value QuietUninstallString)" = "\"$windir\\Uninstall.exe\" /S" ] ||
        fail "QuietUninstallString: $(value QuietUninstallString)"
    [ "$(value InstallLocation)" = "$windir" ] || fail "InstallLocation: $(value InstallLocation)"
    grep -qF 'cuberoot-tester.exe' <<<"$(value DisplayIcon)" ||
        fail "DisplayIcon: $(value DisplayIcon)"
    # In KiB; the folder holds about 24 MB.
    local size
    size=$(($(value EstimatedSize)))
    [ "$size" -gt 20000 ] && [ "$size" -lt 40000 ] || fail "EstimatedSize: $size KiB"
}
value() { sed -n "s/^ *$1 *REG_[A-Z_]* *//p" <<<"$entry"; }

# Starts the installed program and waits for its window; sets pid and window.
start_program() {
    wine "$dir/cuberoot-tester.exe" &
    pid=$!
    window=''
    within 60 shows_window || fail "the installed program shows no window"
}
shows_window() {
    window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1)
    [ -n "$window" ]
}
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]; }
close_program() {
    xdotool windowactivate "$window" 2>/dev/null || true
    within 10 is_active || fail "the installed program's window never became active"
    xdotool key alt+F4
    local status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "the installed program exited with status $status"
}

# Every file of the install with its size and time, and the uninstall entry.
snapshot() {
    (cd "$dir" && find . -type f -printf '%p %s %T@\n' | LC_ALL=C sort)
    wine reg query "$key" 2>/dev/null | tr -d '\r'
}

# Runs the uninstaller as Add/Remove Programs' quiet uninstall string does: it copies itself
# elsewhere, starts the copy and returns at once.
uninstall() {
    wine "$dir/Uninstall.exe" /S || fail "the silent uninstall failed to start"
    within 60 gone ||
        fail "left after uninstalling: $(find "$dir" "$menu" 2>/dev/null | tr '\n' ' ')" \
        "$(wine reg query "$key" >/dev/null 2>&1 && echo "and the uninstall entry")"
}
gone() { [ ! -e "$dir" ] && [ ! -e "$menu" ] && ! wine reg query "$key" >/dev/null 2>&1; }

for_scope all
status=0
wine "$setup" /S || status=$?
[ "$status" -eq 0 ] || fail "the silent install exited with status $status"
check_installed
echo "ok: installed for all users into Program Files, with the shortcut and the uninstall entry"

start_program
before=$(snapshot)
status=0
wine "$setup" /S || status=$?
[ "$status" -ne 0 ] || fail "installing over the running program reported success"
[ "$(snapshot)" = "$before" ] || fail "installing over the running program changed the install"
# In its own folder the uninstaller reports its status; the copy that the quiet uninstall
# string starts ends the same way, with nothing changed.
status=0
# _?= must come last and unquoted: a batch file passes it so.
printf '"%s\\Uninstall.exe" /S _?=%s\r\nexit /b %%errorlevel%%\r\n' "$windir" "$windir" \
    >"$WINEPREFIX/drive_c/uninstall-in-place.bat"
wine cmd /c 'C:\uninstall-in-place.bat' || status=$?
[ "$status" -ne 0 ] || fail "uninstalling the running program reported success"
wine "$dir/Uninstall.exe" /S || fail "the silent uninstall failed to start"
sleep 5
[ "$(snapshot)" = "$before" ] || fail "uninstalling the running program changed the install"
# Interactively the installer asks to close the program; cancelled, it ends and changes nothing.
wine "$setup" &
setup_pid=$!
asks() {
    box=$(xdotool search --onlyvisible --name '^Cube Root Tester Setup$' 2>/dev/null | head -n 1)
    [ -n "$box" ]
}
within 60 asks || fail "the installer did not ask to close the running program"
box_active() {
    asks && xdotool windowactivate "$box" 2>/dev/null
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$box" ]
}
within 20 box_active || fail "the installer's question never became active"
xdotool key Escape
status=0
wait "$setup_pid" || status=$?
[ "$status" -eq 2 ] || fail "the installer, cancelled, exited with status $status ($text)"
[ "$(snapshot)" = "$before" ] || fail "the cancelled installer changed the install"
close_program
echo "ok: with the program running, installing and uninstalling fail and change nothing;" \
    "interactively the installer asks to close it"

# Installing again uninstalls what is there first, then installs afresh.
echo stale >"$dir/LICENSE.txt"
status=0
wine "$setup" /S || status=$?
[ "$status" -eq 0 ] || fail "installing again exited with status $status"
check_installed
grep -q MIT "$dir/LICENSE.txt" || fail "installing again left the older files"
start_program
close_program
uninstall
echo "ok: installed again over the install, ran, and uninstalled leaving nothing behind"

for_scope user
status=0
wine "$setup" /S /CurrentUser || status=$?
[ "$status" -eq 0 ] || fail "the silent install for the user alone exited with status $status"
check_installed
for_scope all
gone || fail "the install for the user alone wrote to the all-users places"
for_scope user
start_program
close_program
uninstall
echo "PASS: installed for all users and for the user alone, ran and uninstalled silently," \
    "refusing while the program ran, leaving nothing behind"
