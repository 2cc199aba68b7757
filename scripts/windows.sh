#!/usr/bin/env bash
# Builds the program for 64-bit Windows on Debian: the MinGW-w64 cross compiler, Qt for Windows
# built from Debian's own Qt source (once; cached outside the checkout), GoogleTest from the
# sources Debian ships. Leaves in build-windows/ the zip and the installer.
#   windows.sh [--test]   with --test, then runs the Windows suites under Wine
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/packages.sh"
. "$root/scripts/apt-sources.sh"

run_tests=0
case ${1:-} in
'') ;;
--test) run_tests=1 ;;
*)
    echo "usage: $0 [--test]" >&2
    exit 2
    ;;
esac

packages=("${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}")
[ "$run_tests" -eq 0 ] ||
    packages+=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WINE_TEST_PACKAGES[@]}")
install_missing "${packages[@]}"

jobs=$(nproc 2>/dev/null || echo 2)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
build=$root/build-windows
cache=${XDG_CACHE_HOME:-$HOME/.cache}/cuberoot-tester
mkdir -p "$cache" "$build" || { echo "error: cannot create $cache or $build" >&2; exit 1; }

fail() {
    echo "error: $*" >&2
    exit 1
}

# Qt for Windows is built from the source of the very Qt whose host tools (moc, rcc, uic) are
# installed, with only what the program and its tests use.
qt_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev-tools) ||
    fail "qt6-base-dev-tools is not installed"
host_cmake_dir=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake
qt_options=(
    -G Ninja -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir"
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF -DINPUT_opengl=no
    -DFEATURE_zstd=OFF -DFEATURE_icu=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF
    -DFEATURE_direct2d=OFF -DFEATURE_freetype=OFF -DFEATURE_system_zlib=OFF
    -DFEATURE_system_png=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
    # Debian's source lacks the Wintab headers; Qt 6.4's DirectWrite 3 font database fails to link.
    -DFEATURE_tabletevent=OFF -DFEATURE_directwrite3=OFF
    # No link time in the DLLs' PE headers and export tables: two builds give the same bytes.
    '-DCMAKE_SHARED_LINKER_FLAGS=-Wl,--no-insert-timestamp'
    '-DCMAKE_MODULE_LINKER_FLAGS=-Wl,--no-insert-timestamp'
    '-DCMAKE_EXE_LINKER_FLAGS=-Wl,--no-insert-timestamp'
)
# Qt 6.8 declares its DirectWrite font file loader with DirectWrite but defines it only with
# Direct2D as well.
dpkg --compare-versions "$qt_version" lt 6.8 || qt_options+=(-DFEATURE_direct2d=ON)
compiler=$(x86_64-w64-mingw32-g++-posix -dumpfullversion) || fail "no MinGW-w64 compiler"
# In the Qt prefix: the upstream tarball's name, when Qt was built without Debian's patches.
unpatched='unpatched-source.txt'

# Writes a deb-src stanza for each of the machine's deb entries, with the entry's options.
source_entries() {
    deb_src() {
        printf 'Types: deb-src\nURIs: %s\nSuites: %s\n' "$1" "$2"
        [ -z "$3" ] || printf 'Components: %s\n' "$3"
        printf '%s\n' "$4"
    }
    apt_deb_entries deb_src
}

# Fetches and unpacks Debian's qt6-base source into $1/qtbase, with apt's own lists and sources
# kept in $1: the machine's apt configuration is left as it is.
fetch_qt_source() {
    local work=$1 apt_opts
    mkdir -p "$work/apt/lists/partial" "$work/apt/parts" "$work/src"
    : >"$work/apt/sources.list"
    source_entries >"$work/apt/parts/machine.sources"
    apt_opts=(-o Dir::Etc::SourceList="$work/apt/sources.list"
              -o Dir::Etc::SourceParts="$work/apt/parts" -o Dir::State::Lists="$work/apt/lists")
    # As root, apt downloads as _apt, which must be able to write there.
    if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
        chmod 755 "$work" "$work/apt" "$work/apt/lists"
        chown _apt "$work/apt/lists/partial" "$work/src"
    fi
    apt-get "${apt_opts[@]}" update -qq || return 1
    if (cd "$work/src" && apt-get "${apt_opts[@]}" source -qq "qt6-base=$qt_version") \
        >"$work/source.log" 2>&1; then
        mv "$work/src"/*/ "$work/qtbase"
        return
    fi
    # Debian unstable's archive may list a revision whose .dsc and Debian tarball it does not
    # serve (404, seen 2026-12-24 with 6.11.2+dfsg-7) while it serves the upstream tarball, which
    # apt has then fetched and checked against the index. Debian's patches are for its Linux
    # packages: Qt for Windows is built from the upstream tarball alone then, and says so in
    # $unpatched, which the Windows packages' notice names.
    local orig=("$work/src"/qt6-base_*.orig.tar.*)
    [ -f "${orig[0]}" ] && [ ${#orig[@]} -eq 1 ] || { cat "$work/source.log" >&2; return 1; }
    echo "note: the archive does not serve the qt6-base $qt_version .dsc; building Qt from its" \
        "upstream tarball $(basename "${orig[0]}") alone"
    mkdir "$work/orig" && tar -xf "${orig[0]}" -C "$work/orig" &&
        mv "$work/orig"/*/ "$work/qtbase" && basename "${orig[0]}" >"$work/$unpatched"
}

# Builds Qt for Windows into $qt_prefix. The source is fetched into a temporary folder; the build
# and its staged install sit in a scratch folder beside the prefix, moved into place only when
# complete, so that an interrupted build is never taken for a cached one.
qt_fetch='' qt_work=''
build_qt() {
    echo "building Qt $qt_version for Windows into $qt_prefix (once)"
    qt_fetch=$(mktemp -d "${TMPDIR:-/tmp}/qt-source.XXXXXX") &&
        qt_work=$(mktemp -d "$cache/qt-build.XXXXXX") || return 1
    trap 'rm -rf "$qt_fetch" "$qt_work"' EXIT
    fetch_qt_source "$qt_fetch" ||
        { echo "error: could not get the qt6-base source" >&2; return 1; }
    # rcc stores this as its files' time, and the compressed MIME database none: the time of
    # the source's last Debian change (of its newest file, for the upstream tarball alone), not
    # of its fetching or building. The DLLs' assertion texts name the source and build folders,
    # which are temporary, as qtbase and build.
    local epoch map
    if [ -f "$qt_fetch/qtbase/debian/changelog" ]; then
        epoch=$(dpkg-parsechangelog -l "$qt_fetch/qtbase/debian/changelog" -S Timestamp) || return 1
    else
        epoch=$(find "$qt_fetch/qtbase" -type f -printf '%T@\n' | sort -n | tail -n 1) &&
            epoch=${epoch%.*} && [ -n "$epoch" ] || return 1
    fi
    map="-ffile-prefix-map=$qt_fetch/qtbase=qtbase -ffile-prefix-map=$qt_work/build=build"
    SOURCE_DATE_EPOCH=$epoch cmake -S "$qt_fetch/qtbase" -B "$qt_work/build" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$qt_prefix" "${qt_options[@]}" \
        -DCMAKE_C_FLAGS="$map" -DCMAKE_CXX_FLAGS="$map" \
        >"$qt_work/configure.log" 2>&1 || { tail -40 "$qt_work/configure.log" >&2; return 1; }
    SOURCE_DATE_EPOCH=$epoch cmake --build "$qt_work/build" --parallel "$jobs" \
        >"$qt_work/build.log" 2>&1 ||
        { grep -m5 -E '^FAILED:|error:' "$qt_work/build.log" >&2; return 1; }
    SOURCE_DATE_EPOCH=$epoch DESTDIR=$qt_work/stage cmake --install "$qt_work/build" --strip \
        >"$qt_work/install.log" 2>&1 || return 1
    if [ -f "$qt_fetch/$unpatched" ]; then
        cp "$qt_fetch/$unpatched" "$qt_work/stage$qt_prefix/" || return 1
    fi
    # The options, for the Windows packages' NOTICE.txt: part of the corresponding source.
    printf '%s\n' "$qt_version" "${qt_options[@]}" \
        >"$qt_work/stage$qt_prefix/configure-options.txt" &&
        mv "$qt_work/stage$qt_prefix" "$qt_prefix" || return 1
    rm -rf "$qt_fetch" "$qt_work"
    trap - EXIT
}

# The cache key: the Qt source, its options, the compiler, and how it is built.
qt_key=$(printf '%s\n' "$qt_version" "${qt_options[@]}" "$compiler" | cat - "$toolchain" |
    cat - <(declare -f source_entries fetch_qt_source build_qt) | sha256sum | cut -c1-12)
qt_prefix=$cache/qt-${qt_version%%+*}-win64-$qt_key

# Another run building the same Qt waits for it instead of building it twice.
exec 9>"$cache/qt.lock"
flock 9
if [ -f "$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
    echo "using the cached Qt for Windows in $qt_prefix"
else
    TIMEFORMAT="Qt for Windows: %0R s, CPU time %0U s user and %0S s system"
    time build_qt || fail "building Qt for Windows failed"
fi
flock -u 9

# GoogleTest for Windows, from the sources that Debian's libgtest-dev ships.
gtest_prefix=$build/googletest
if [ ! -f "$gtest_prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
    step "configure GoogleTest for Windows" cmake -S /usr/src/googletest \
        -B "$build/googletest-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF \
        -DCMAKE_INSTALL_PREFIX="$gtest_prefix" -Wno-dev
    step "build GoogleTest for Windows" cmake --build "$build/googletest-build" --parallel "$jobs"
    step "install GoogleTest for Windows" cmake --install "$build/googletest-build"
fi

# A build tree made with another Qt is configured afresh.
qt_toolchain=$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake
if [ -f "$build/CMakeCache.txt" ] && [ "$qt_toolchain" != \
    "$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$build/CMakeCache.txt")" ]; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
# The windows preset, with the Qt and GoogleTest built here; the presets are read from the
# working folder.
cd "$root" || fail "cannot enter $root"
step "configure (Windows)" cmake --preset windows -DCMAKE_TOOLCHAIN_FILE="$qt_toolchain" \
    -DGTest_DIR="$gtest_prefix/lib/cmake/GTest" \
    -DCUBEROOT_QT_UPSTREAM_SOURCE="$(cat "$qt_prefix/$unpatched" 2>/dev/null)"
step "build (Windows)" cmake --build --preset windows --parallel "$jobs"
step "package (Windows)" cpack --config "$build/CPackConfig.cmake" -B "$build"
ls -l "$build"/cuberoot-tester-*-win64.zip "$build"/cuberoot-tester-*-win64-setup.exe

if [ "$run_tests" -eq 1 ]; then
    step "tests (Windows, under Wine)" ctest --preset windows --parallel "$jobs"
fi
