#!/usr/bin/env bash
# Checks the Windows zip in a session that wine-session.sh made: one folder holding the program,
# its icon and version information, and every DLL it loads that Windows does not have, all
# stripped; then drives the program from there, with nothing else on Wine's path.
#   zip.sh ZIP
set -euo pipefail
[ $# -eq 1 ] || {
    echo "usage: $0 ZIP" >&2
    exit 2
}
zip=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
objdump=x86_64-w64-mingw32-objdump

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zip-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && cmake -E tar xf "$zip") || fail "cannot unpack $zip"
folder=$(basename "$zip" .zip)
[ "$(ls "$scratch")" = "$folder" ] ||
    fail "the zip holds $(ls "$scratch" | tr '\n' ' '), not one folder $folder"
dir=$scratch/$folder

expected=$(printf '%s\n' LICENSE.txt NOTICE.txt Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll \
    cuberoot-tester.exe libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll \
    licences/GCC-runtime-copyright.txt licences/GPL-3.txt licences/LGPL-3.txt \
    licences/MinGW-w64-copyright.txt licences/Qt-copyright.txt platforms/qwindows.dll \
    "$STYLE_PLUGIN" | LC_ALL=C sort)
files=$(cd "$dir" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$files" = "$expected" ] || fail "the folder holds: $(tr '\n' ' ' <<<"$files")"

# Every DLL that a binary imports is in the folder or is part of Windows: in its system folder, or
# an API set (api-ms-win-*), which Windows resolves itself.
system32=$WINEPREFIX/drive_c/windows/system32
for binary in $(cd "$dir" && find . -name '*.exe' -o -name '*.dll'); do
    sections=$($objdump -h "$dir/$binary")
    ! grep -q '\.debug_' <<<"$sections" || fail "$binary is not stripped"
    for dll in $($objdump -p "$dir/$binary" | sed -n 's/^\tDLL Name: //p'); do
        [[ ${dll,,} == api-ms-win-* ]] || [ -n "$(find "$dir" -maxdepth 1 -iname "$dll")" ] ||
            [ -n "$(find "$system32" -maxdepth 1 -iname "$dll")" ] ||
            fail "$binary needs $dll, which is neither in the folder nor in Windows"
    done
done

# The icon and the version information, as Explorer reads them from the executable.
strings=$(strings -el "$dir/cuberoot-tester.exe")
for want in MAINICON FileVersion ProductName OriginalFilename cuberoot-tester.exe \
    'Cube Root Tester' 'The cuberoot-tester developers'; do
    grep -qxF "$want" <<<"$strings" || fail "the executable has no '$want' resource string"
done
# The notice names every DLL shipped, its licence text, Qt's source and configure options, and
# where this program's source is.
notice=$(tr -d '\r' <"$dir/NOTICE.txt")
for want in Qt6Core.dll qwindows.dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll \
    'GCC Runtime Library Exception' LGPL-3.txt 'apt-get source qt6-base=' -DFEATURE_sql=OFF \
    https://github.com/cuberoottester/CubeRootTester; do
    grep -qF -- "$want" <<<"$notice" || fail "NOTICE.txt does not name '$want'"
done
grep -q 'GCC RUNTIME LIBRARY EXCEPTION' "$dir/licences/GCC-runtime-copyright.txt" ||
    fail "the GCC run-time's licence lacks its exception"

# The manifest: run as the invoker, on Windows 10 and 11, aware of each monitor's resolution.
manifest=$(strings "$dir/cuberoot-tester.exe")
manifest=${manifest// /}
for want in 'level="asInvoker"' '<supportedOSId="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' \
    '>PerMonitorV2</dpiAwareness>'; do
    grep -qF "$want" <<<"$manifest" || fail "the manifest lacks $want"
done
# The stack protector, linked in from libssp, and the address-space layout randomized, high
# entropy included, with data not executable.
grep -qF '*** stack smashing detected ***' <<<"$(strings "$dir/cuberoot-tester.exe")" ||
    fail "the program has no stack protector"
header=$($objdump -p "$dir/cuberoot-tester.exe")
for want in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
    grep -qw "$want" <<<"$header" || fail "the program is not $want"
done
echo "ok: one folder with the program and what it needs, stripped: $(tr '\n' ' ' <<<"$files")"

WINEPATH='' "$here/program.sh" "$dir/cuberoot-tester.exe"
