#!/usr/bin/env bash
# Tests the Windows installer in the Wine prefix of the session that wine-session.sh made, as a
# table of scenarios: each sets up installs (of this version, of a newer one made from the same
# script, or of an earlier version with its own Start-menu folder), runs the installer or an
# uninstall, and checks its exit status and what it left: the installs (files, Start-menu
# shortcut, uninstall entry) or, where it must change nothing, the registry, the file tree and the
# Start menu as they were before. Every scenario then ends with the uninstall entries' quiet
# uninstall strings, which must leave the prefix as it was at first.
#   installer.sh SETUP.exe PROJECT.nsi   (PROJECT.nsi: the script cpack made SETUP.exe from)
set -euo pipefail
[ $# -eq 2 ] || {
    echo "usage: $0 SETUP.exe PROJECT.nsi" >&2
    exit 2
}
setup=$1 project=$2
title=$(<"$(dirname "${BASH_SOURCE[0]}")/../window-title.txt")
version=$(basename "$setup" | sed 's/^cuberoot-tester-\(.*\)-win64-setup.exe$/\1/')
newer_version=9.9.0
entry_path='Software\Microsoft\Windows\CurrentVersion\Uninstall\cuberoot-tester'
drive=$WINEPREFIX/drive_c

. "$(dirname "${BASH_SOURCE[0]}")/../within.sh"
# shellcheck source=../start-program.sh
. "$(dirname "${BASH_SOURCE[0]}")/../start-program.sh"

# In place of start-program.sh's: names the scenario.
fail() {
    echo "FAIL: ${scenario:+$scenario: }$*" >&2
    exit 1
}

# The installer's own version information, as Explorer shows it.
info=$(strings -el "$setup")
for want in ProductName ProductVersion FileVersion LegalCopyright 'Cube Root Tester' "$version" \
    'The cuberoot-tester developers' "Installs and uninstalls Cube Root Tester $version"; do
    grep -qxF "$want" <<<"$info" || fail "the installer has no '$want' version string"
done

winvar() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix() { winepath -u "$1" 2>/dev/null | sed 's|/$||'; }
temp=$(unix "$(winvar TEMP)")
user_dir="$(winvar LOCALAPPDATA)\\Programs\\cuberoot-tester"
user_programs="$(unix "$(winvar APPDATA)")/Microsoft/Windows/Start Menu/Programs"
user_menu="$user_programs/Cube Root Tester"
all_dir='C:\Program Files\cuberoot-tester'
all_programs="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs"
all_menu="$all_programs/Cube Root Tester"

# The newer version: the same script, another version.
newer=$temp/cuberoot-tester-$newer_version-win64-setup.exe
sed -e "s/^\\( *!define VERSION \\).*/\\1\"$newer_version\"/" \
    -e "s|^\\( *OutFile \\).*|\\1\"$newer\"|" "$project" >"$temp/newer.nsi"
makensis -V1 "$temp/newer.nsi" >/dev/null || fail "makensis could not make the newer installer"

# An install of an earlier version as far as the registry and the Start menu go. Its wizard let
# the user choose the Start-menu folder, which it recorded under its vendor key and in its entry,
# and put the program's and the uninstaller's shortcuts there; its uninstaller removed that record
# first, then the default folder's shortcuts, and of the chosen folder's only the uninstaller's.
# Its one file is its uninstaller. Made with makensis -DMENU=FOLDER -DVERSION=V -DOUT=SETUP.exe.
cat >"$temp/earlier.nsi" <<'EOF'
Unicode true
Target amd64-unicode
!include LogicLib.nsh
!include FileFunc.nsh
!define ENTRY "Software\Microsoft\Windows\CurrentVersion\Uninstall\cuberoot-tester"
!define VENDOR "Software\Cube Root Tester developers\cuberoot-tester"
Name "Cube Root Tester"
OutFile "${OUT}"
RequestExecutionLevel highest
Var START_MENU

Function .onInit
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/CurrentUser" $R1
  ${If} ${Errors}
    SetShellVarContext all
    StrCpy $INSTDIR "$PROGRAMFILES64\cuberoot-tester"
  ${Else}
    SetShellVarContext current
    StrCpy $INSTDIR "$LOCALAPPDATA\Programs\cuberoot-tester"
  ${EndIf}
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  WriteRegStr SHCTX "${VENDOR}" "" $INSTDIR
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  WriteRegStr SHCTX "${ENTRY}" "DisplayName" "Cube Root Tester"
  WriteRegStr SHCTX "${ENTRY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${ENTRY}" "Publisher" "Cube Root Tester developers"
  WriteRegStr SHCTX "${ENTRY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr SHCTX "${ENTRY}" "NoRepair" "1"
  WriteRegStr SHCTX "${ENTRY}" "NoModify" "1"
  WriteRegStr SHCTX "${ENTRY}" "DisplayIcon" "$INSTDIR\cuberoot-tester.exe"
  CreateDirectory "$SMPROGRAMS\${MENU}"
  CreateShortCut "$SMPROGRAMS\${MENU}\Cube Root Tester.lnk" "$INSTDIR\.\cuberoot-tester.exe"
  CreateShortCut "$SMPROGRAMS\${MENU}\Uninstall.lnk" "$INSTDIR\Uninstall.exe"
  WriteRegStr SHCTX "${ENTRY}" "StartMenu" "${MENU}"
  WriteRegStr SHCTX "${VENDOR}" "Start Menu Folder" "${MENU}"
  WriteRegStr SHCTX "${ENTRY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${ENTRY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD SHCTX "${ENTRY}" "NoModify" 1
  WriteRegDWORD SHCTX "${ENTRY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${ENTRY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
  SetShellVarContext current
  ReadRegStr $R0 HKLM "${ENTRY}" "InstallLocation"
  ${If} $R0 == $INSTDIR
    SetShellVarContext all
  ${EndIf}
FunctionEnd

Section Uninstall
  ReadRegStr $START_MENU SHCTX "${ENTRY}" "StartMenu"
  Delete "$INSTDIR\Uninstall.exe"
  DeleteRegKey SHCTX "${ENTRY}"
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${VENDOR}"
  Delete "$SMPROGRAMS\Cube Root Tester\Uninstall.lnk"
  Delete "$SMPROGRAMS\Cube Root Tester\Cube Root Tester.lnk"
  RMDir "$SMPROGRAMS\Cube Root Tester"
  Delete "$SMPROGRAMS\$START_MENU\Uninstall.lnk"
  StrCpy $R0 "$SMPROGRAMS\$START_MENU"
  loop:
    ClearErrors
    RMDir $R0
    GetFullPathName $R0 "$R0\.."
    IfErrors done
    StrCmp $R0 $SMPROGRAMS done loop
  done:
  DeleteRegKey /ifempty SHCTX "${VENDOR}"
SectionEnd
EOF

# The prefix's registry, file tree and Start menus; Wine's own folder and settings, the temporary
# folders and the network cards that Wine lists when a program first asks are left out.
state() {
    (cd "$drive" && find . \( -path ./windows -o -path './users/*/Temp' \
        -o -path './users/*/AppData/Local/Temp' \) -prune -o -printf '%p %s\n' | LC_ALL=C sort)
    local hive
    for hive in HKLM HKCU; do
        wine reg export "$hive\\Software" 'C:\windows\temp\state.reg' /y >/dev/null 2>&1 ||
            fail "cannot export $hive"
        iconv -f UTF-16LE -t UTF-8 "$drive/windows/temp/state.reg" | tr -d '\r' |
            awk '/^\[/ { skip = /\\NetworkCards\\/ || /^\[HKEY_[A-Z_]*\\Software\\Wine[\\\]]/ }
                 !skip'
    done
}

# Runs the installer; sets status.
run_setup() {
    local exe=$setup
    [ "$1" != newer ] || exe=$newer
    shift
    status=0
    wine "$exe" "$@" || status=$?
}

# Runs the quiet uninstall string of scope all or user, as a deployment tool does; sets status.
uninstall() {
    local hive=HKLM dir
    [ "$1" = all ] || hive=HKCU
    local quiet
    quiet=$(wine reg query "$hive\\$entry_path" /v QuietUninstallString 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *QuietUninstallString *REG_SZ *//p')
    [ -n "$quiet" ] || fail "no quiet uninstall string for $1"
    printf '%s\r\nexit /b %%errorlevel%%\r\n' "$quiet" >"$temp/uninstall.bat"
    status=0
    wine cmd /c "$(winvar TEMP)\\uninstall.bat" >/dev/null 2>&1 || status=$?
    dir=$(unix "$(sed -n 's/.*_?=//p' <<<"$quiet")")
    # Its folder goes once the uninstaller has ended.
    [ "$status" -ne 0 ] || within 30 test ! -e "$dir" || fail "the uninstall left $dir"
}

# Installs the earlier version for scope all or user with its Start-menu folder $2 (a Windows
# path below the Start menu's programs; by default its default, "Cube Root Tester"); sets status.
earlier() {
    local scope=$1 menu=${2:-Cube Root Tester} exe=$temp/earlier-setup.exe args=(/S)
    [ "$scope" = all ] || args+=(/CurrentUser)
    makensis -V1 "-DMENU=$menu" "-DVERSION=$version" "-DOUT=$exe" "$temp/earlier.nsi" >/dev/null ||
        fail "makensis could not make the earlier installer"
    status=0
    wine "$exe" "${args[@]}" || status=$?
    holds "$scope" "$menu" 'Cube Root Tester.lnk' Uninstall.lnk
}
# Checks that Start-menu folder $2 (a Windows path below the programs) of scope all or user holds
# the files $3... and nothing else; with no files, that there is no such folder.
holds() {
    local programs=$all_programs
    [ "$1" = all ] || programs=$user_programs
    local folder=$programs/${2//\\//}
    shift 2
    if [ $# -eq 0 ]; then
        [ ! -e "$folder" ] || fail "a Start-menu folder $folder: $(ls "$folder" 2>&1)"
        return
    fi
    [ "$(LC_ALL=C ls "$folder" 2>&1)" = "$(printf '%s\n' "$@" | LC_ALL=C sort)" ] ||
        fail "the Start-menu folder $folder: $(ls "$folder" 2>&1)"
}

# Starts the installed program of scope all or user and waits for its window.
run_installed() {
    local dir=$all_dir
    [ "$1" = all ] || dir=$user_dir
    start_program installed-program wine "$(unix "$dir")/cuberoot-tester.exe"
    window=''
    await_window 60 "the installed program shows no window" shows_window
}
shows_window() {
    window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1)
    [ -n "$window" ]
}
stop_program() {
    [ -n "${pid:-}" ] || return 0
    xdotool windowactivate "$window" 2>/dev/null || true
    within 10 active "$window" || fail "the program's window never became active"
    xdotool key alt+F4
    local end=0
    wait "$pid" || end=$?
    pid=''
    [ "$end" -eq 0 ] || fail "the installed program exited with status $end"
}
active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# Runs the installer interactively and presses KEY on its first window (its question or the
# wizard's first page); sets status.
answer() {
    local key=$1 exe=$setup box=''
    [ "${2:-}" != newer ] || exe=$newer
    wine "$exe" &
    local setup_pid=$!
    shows() {
        box=$(xdotool search --onlyvisible --name '^Cube Root Tester Setup$' 2>/dev/null |
            head -n 1)
        [ -n "$box" ] && xdotool windowactivate "$box" 2>/dev/null && active "$box"
    }
    within 60 shows || fail "the installer showed no window"
    xdotool key "$key"
    status=0
    wait "$setup_pid" || status=$?
}

# Checks the install of scope all or user: version $2 in folder $3, its files, shortcut and entry.
installed() {
    local scope=$1 want_version=$2 windir=$3 key=HKLM menu=$all_menu file entry
    [ "$scope" = all ] || key=HKCU menu=$user_menu
    local dir
    dir=$(unix "$windir")
    for file in cuberoot-tester.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll \
        libgcc_s_seh-1.dll libwinpthread-1.dll platforms/qwindows.dll "$STYLE_PLUGIN" \
        LICENSE.txt NOTICE.txt licences/LGPL-3.txt licences/GPL-3.txt licences/Qt-copyright.txt \
        licences/GCC-runtime-copyright.txt licences/MinGW-w64-copyright.txt Uninstall.exe; do
        [ -f "$dir/$file" ] || fail "the $scope install has no $file in $dir"
    done
    # One shortcut, to the program; no icon of its own: it shows the program's.
    [ "$(ls "$menu")" = 'Cube Root Tester.lnk' ] || fail "the $scope Start menu: $(ls "$menu" 2>&1)"
    grep -qixF "$windir\\cuberoot-tester.exe" <<<"$(strings "$menu/Cube Root Tester.lnk" &&
        strings -el "$menu/Cube Root Tester.lnk")" || fail "the shortcut does not lead to $windir"
    entry=$(wine reg query "$key\\$entry_path" 2>/dev/null | tr -d '\r') ||
        fail "no uninstall entry under $key"
    value() { sed -n "s/^ *$1 *REG_[A-Z_]* *//p" <<<"$entry"; }
    [ "$(value DisplayName)" = 'Cube Root Tester' ] || fail "DisplayName: $(value DisplayName)"
    [ "$(value DisplayVersion)" = "$want_version" ] ||
        fail "DisplayVersion: $(value DisplayVersion)"
    [ "$(value Publisher)" = 'The cuberoot-tester developers' ] ||
        fail "Publisher: $(value Publisher)"
    [ "$(value InstallLocation)" = "$windir" ] || fail "InstallLocation: $(value InstallLocation)"
    [ "$(value UninstallString)" = "\"$windir\\Uninstall.exe\"" ] ||
        fail "UninstallString: $(value UninstallString)"
    [ "$(value QuietUninstallString)" = "\"$windir\\Uninstall.exe\" /S _?=$windir" ] ||
        fail "QuietUninstallString: $(value QuietUninstallString)"
    [ "$(value DisplayIcon)" = "$windir\\cuberoot-tester.exe" ] ||
        fail "DisplayIcon: $(value DisplayIcon)"
    # In KiB; the folder holds about 24 MB.
    local size=$(($(value EstimatedSize)))
    [ "$size" -gt 20000 ] && [ "$size" -lt 40000 ] || fail "EstimatedSize: $size KiB"
}
# Checks that scope all or user has no install: no entry, no shortcut.
none() {
    local key=HKLM menu=$all_menu
    [ "$1" = all ] || key=HKCU menu=$user_menu
    ! wine reg query "$key\\$entry_path" >/dev/null 2>&1 || fail "an uninstall entry under $key"
    [ ! -e "$menu" ] || fail "a Start-menu folder $menu"
}

# Set-up and run steps, ';' between them, ALLDIR standing for the all-users folder:
#   setup ARG...  newer ARG...   the installer, or the newer one, with its arguments
#   earlier all|user [FOLDER]    the earlier version, with its Start-menu folder FOLDER
#   put all|user FILE            a file of the user's in the Start menu, FILE below its programs
#   ask KEY [newer]              the installer interactively, KEY pressed on its first window
#   uninstall all|user           the quiet uninstall string
#   run all|user                 the installed program, left running
#   remove DIR                   delete the Windows folder DIR
step() {
    local word=$1
    shift
    set -- "${@//ALLDIR/$all_dir}"
    case $word in
    setup) run_setup this "$@" ;;
    newer) run_setup newer "$@" ;;
    earlier) earlier "$@" ;;
    put) put "$@" ;;
    ask) answer "$@" ;;
    uninstall) uninstall "$@" ;;
    run) run_installed "$1"; status=0 ;;
    remove) rm -rf "$(unix "$1")"; status=0 ;;
    *) fail "no step $word" ;;
    esac
}
put() {
    local programs=$all_programs
    [ "$1" = all ] || programs=$user_programs
    mkdir -p "$(dirname "$programs/${2//\\//}")" && : >"$programs/${2//\\//}"
    status=$?
}
steps() {
    local part words
    IFS=';' read -r -a parts <<<"$1"
    for part in ${parts[@]+"${parts[@]}"}; do
        read -r -a words <<<"$part"
        [ ${#words[@]} -eq 0 ] && continue
        step "${words[@]}"
        [ "$2" = check ] || [ "$status" -eq 0 ] || fail "set-up step '$part' exited with $status"
    done
}

# Each row: name | set-up | run | exit status | after: 'same' (nothing changed) or checks,
# ';' between them (installed SCOPE VERSION FOLDER, none SCOPE, holds SCOPE MENUFOLDER FILE...;
# ALLDIR and USERDIR stand for the default folders). A /D= folder has no space: Wine quotes such
# an argument, and NSIS ignores a quoted /D=.
A=ALLDIR U=USERDIR N=$newer_version V=$version
scenarios=(
    "for all users | | setup /S | 0 | installed all $V $A; none user"
    "for the user alone | | setup /S /CurrentUser | 0 | installed user $V $U; none all"
    "both scopes side by side | setup /S | setup /S /CurrentUser | 0 |
        installed all $V $A; installed user $V $U"
    "the user's uninstalled, all users' kept | setup /S; setup /S /CurrentUser | uninstall user |
        0 | installed all $V $A; none user"
    "a reinstall | setup /S | setup /S | 0 | installed all $V $A"
    "an upgrade, into the installed folder | setup /S /D=C:\\Tools\\Custom | newer /S | 0 |
        installed all $N C:\\Tools\\Custom"
    "another folder over an install | setup /S | setup /S /D=C:\\Tools\\Other | 4 | same"
    "the user's install in the all-users folder | setup /S /D=C:\\Tools\\Shared |
        setup /S /CurrentUser /D=C:\\Tools\\Shared | 4 | same"
    "a silent downgrade | newer /S | setup /S | 3 | same"
    "a downgrade refused interactively | newer /S | ask n | 3 | same"
    "a folder that cannot be written | | setup /S /CurrentUser /D=Z:\\proc\\cuberoot-tester | 2 |
        same"
    "the installed folder deleted | setup /S; remove $A | setup /S | 0 | installed all $V $A"
    "over the running program | setup /S; run all | setup /S | 2 | same"
    "over the running program, asked and cancelled | setup /S; run all | ask Escape | 2 | same"
    "uninstalling the running program | setup /S; run all | uninstall all | 2 | same"
    "the wizard cancelled over an install | setup /S | ask Escape | 1 | same"
    "an upgrade over the earlier version | earlier all | setup /S | 0 | installed all $V $A"
    "an upgrade over the earlier version's chosen Start-menu folder | earlier user Tools\\Maths |
        setup /S /CurrentUser | 0 | installed user $V $U; holds user Tools"
    "the same, a shortcut of the user's kept in it | earlier all Tools\\Maths;
        put all Tools\\Maths\\Notes.lnk | setup /S | 0 | installed all $V $A;
        holds all Tools\\Maths Notes.lnk"
)

# Places that Windows keeps for a user, which Wine's new prefix lacks.
wine reg add "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /f >/dev/null 2>&1 ||
    fail "cannot add the user's Uninstall key"
mkdir -p "$(unix "${user_dir%\\*}")"
trim() {
    local text=$1
    text=${text#"${text%%[![:space:]]*}"}
    printf '%s' "${text%"${text##*[![:space:]]}"}"
}
pristine=$(state)
for row in "${scenarios[@]}"; do
    IFS='|' read -r name before run want after <<<"${row//$'\n'/ }"
    scenario=$(trim "$name")
    pid=''
    steps "$before" setup
    was=''
    [ "$(trim "$after")" != same ] || was=$(state)
    steps "$run" check
    want=$(trim "$want")
    [ "$status" -eq "$want" ] || fail "exited with status $status, not $want"
    if [ "$(trim "$after")" = same ]; then
        [ "$(state)" = "$was" ] || fail "changed: $(diff <(echo "$was") <(state) | head -20)"
    else
        IFS=';' read -r -a checks <<<"$after"
        for check in "${checks[@]}"; do
            read -r -a words <<<"$check"
            words=("${words[@]//ALLDIR/$all_dir}")
            "${words[@]//USERDIR/$user_dir}"
        done
    fi
    stop_program
    for scope in all user; do
        key=HKLM
        [ $scope = all ] || key=HKCU
        if wine reg query "$key\\$entry_path" >/dev/null 2>&1; then
            uninstall $scope
            [ "$status" -eq 0 ] || fail "the $scope uninstall exited with status $status"
        fi
    done
    rm -rf "$drive/Tools" "$all_programs/Tools" "$user_programs/Tools"
    [ "$(state)" = "$pristine" ] ||
        fail "left after uninstalling:" \
            "$(diff <(echo "$pristine") <(state) | grep '^[<>] \[' | head -40)"
    echo "ok: $scenario"
done
scenario=''
echo "PASS: ${#scenarios[@]} scenarios of installing and uninstalling"
