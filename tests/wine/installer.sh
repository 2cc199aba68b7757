#!/usr/bin/env bash
# Installs the Windows installer silently in the Wine prefix of the session that wine-session.sh
# made, and checks what it left: the program for all users in Program Files, a Start-menu
# shortcut to it, its entry in Add/Remove Programs; starts and closes the installed program; then
# uninstalls silently and checks that all of it is gone.
#   installer.sh SETUP.exe
set -euo pipefail
[ $# -eq 1 ] || {
    echo "usage: $0 SETUP.exe" >&2
    exit 2
}
setup=$1
dir="$WINEPREFIX/drive_c/Program Files/cuberoot-tester"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Cube Root Tester"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\cuberoot-tester'
title='Integer cube root  tester'

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

. "$(dirname "${BASH_SOURCE[0]}")/../within.sh"

status=0
wine "$setup" /S || status=$?
[ "$status" -eq 0 ] || fail "the silent install exited with status $status"

for file in cuberoot-tester.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll \
    libgcc_s_seh-1.dll libwinpthread-1.dll platforms/qwindows.dll "$STYLE_PLUGIN" \
    LICENSE.txt Uninstall.exe; do
    [ -f "$dir/$file" ] || fail "the install has no $file in $dir"
done
shortcut="$menu/Cube Root Tester.lnk"
[ -f "$shortcut" ] || fail "no Start-menu shortcut: $(find "$WINEPREFIX/drive_c" -name '*.lnk')"
# No icon of its own: the shortcut shows the program's.
link=$(strings "$shortcut" && strings -el "$shortcut")
grep -qixF 'C:\Program Files\cuberoot-tester\cuberoot-tester.exe' <<<"$link" ||
    fail "the shortcut does not lead to the installed program"

entry=$(wine reg query "$key" 2>/dev/null | tr -d '\r') || fail "no uninstall entry $key"
value() { sed -n "s/^ *$1 *REG_[A-Z_]* *//p" <<<"$entry"; }
[ "$(value DisplayName)" = 'Cube Root Tester' ] || fail "DisplayName: $(value DisplayName)"
version=$(basename "$setup" | sed 's/^cuberoot-tester-\(.*\)-win64-setup.exe$/\1/')
[ "$(value DisplayVersion)" = "$version" ] ||
    fail "DisplayVersion: $(value DisplayVersion)"
grep -qF 'cuberoot-tester\Uninstall.exe' <<<"$(value UninstallString)" ||
    fail "UninstallString: $(value UninstallString)"
grep -qF 'cuberoot-tester.exe' <<<"$(value DisplayIcon)" || fail "DisplayIcon: $(value DisplayIcon)"
echo "ok: installed into Program Files, with the shortcut and the uninstall entry"

# The installed program starts and closes with status 0.
wine "$dir/cuberoot-tester.exe" &
pid=$!
window=''
shows_window() {
    window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1)
    [ -n "$window" ]
}
within 60 shows_window || fail "the installed program shows no window"
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]; }
xdotool windowactivate "$window" 2>/dev/null || true
within 10 is_active || fail "the installed program's window never became active"
xdotool key alt+F4
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the installed program exited with status $status"
echo "ok: the installed program runs"

# The uninstaller copies itself elsewhere, starts the copy and returns at once.
wine "$dir/Uninstall.exe" /S || fail "the silent uninstall failed to start"
gone() { [ ! -e "$dir" ] && [ ! -e "$menu" ] && ! wine reg query "$key" >/dev/null 2>&1; }
within 60 gone || fail "left after uninstalling: $(find "$dir" "$menu" 2>/dev/null | tr '\n' ' ')" \
    "$(wine reg query "$key" >/dev/null 2>&1 && echo "and the uninstall entry")"
echo "PASS: installed, ran and uninstalled silently, leaving nothing behind"
