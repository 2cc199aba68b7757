#!/usr/bin/env bash
# shellcheck disable=SC2034 # the package lists are for the scripts that source this file
# The Debian packages of each set, and the set-up scripts' install_missing and step. Sourced, it
# only defines those. Run, it prints the packages of each set named, one a line; with no set,
# every set under its name:
#   scripts/packages.sh [PROGRAM_BUILD|BUILD|RUN|TEST|WINDOWS|WINE_TEST]...

# Installs the Debian packages named, and only those missing. Uses apt-get (through sudo unless
# root) and stops with a message naming what failed.
install_missing() {
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null ||
            { echo "error: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
        sudo=(sudo)
    fi
    command -v apt-get >/dev/null ||
        { echo "error: no apt-get here; install by hand: ${missing[*]}" >&2; exit 1; }
    echo "installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq ||
        { echo "error: apt-get update failed" >&2; exit 1; }
    # Waits for another package manager, such as unattended upgrades, rather than failing.
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        -o DPkg::Lock::Timeout=600 \
        "${missing[@]}" ||
        { echo "error: apt-get could not install: ${missing[*]}" >&2; exit 1; }
}

# What building the program needs; libxcb1-dev for the window manager's frame on X.
PROGRAM_BUILD_PACKAGES=(g++ cmake make qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev)

# What building the test suites and the benchmarks needs as well; libx11-dev for the start-up
# benchmark's probe; the Wayland client library, wayland-scanner and KWin's protocols for the
# KWin session's input.
BUILD_PACKAGES=("${PROGRAM_BUILD_PACKAGES[@]}" libgtest-dev libbenchmark-dev libx11-dev
                libwayland-dev libwayland-bin plasma-wayland-protocols)

# Returns the package that holds Qt's SVG icon engine, which an SVG icon theme needs (Plasma's
# Breeze): qt6-svg-plugins from Debian's Qt 6.7.2-5 on, libqt6svg6 before (Debian 12).
qt_svg_plugins() {
    case $(. /etc/os-release 2>/dev/null && echo "${ID:-}:${VERSION_ID:-}") in
    debian:12) echo libqt6svg6 ;;
    *) echo qt6-svg-plugins ;;
    esac
}

# What the program needs to run: Arial and Courier New map to their metric twins; DejaVu Sans is
# Qt's sans face for the error box and the menus; the box's and the menus' icons come from the
# desktop's icon theme; on Wayland it runs natively with qt6-wayland.
RUN_PACKAGES=(fonts-dejavu-core fonts-liberation qt6-qpa-plugins "$(qt_svg_plugins)" qt6-wayland)

# What the test suite needs beyond those: a second compiler, an X server with a window manager,
# real key events, a session bus, and dbus-launch (dbus-x11), so that the sessions with no bus
# prove they have none where one could be autolaunched; a headless Wayland compositor with a
# virtual keyboard, screenshots, a clipboard tool and Xwayland; GNOME's compositor Mutter with the
# GTK platform theme and the desktop portal that tells Qt's title bar its buttons; the screen
# reader Orca with its speech server and a voice; lintian and hardening-check (devscripts) for the
# package; shellcheck for the scripts; clang's runtime for its sanitizers and libFuzzer, which
# clang's packages only recommend; KDE Plasma's compositor KWin with its Breeze title bars, and
# Plasma's platform theme and Breeze style (Debian 12 builds those two for Qt 5 only); the Adwaita
# style.
TEST_PACKAGES=(clang valgrind xvfb xauth openbox xdotool x11-utils xclip desktop-file-utils
               appstream dpkg-dev file at-spi2-core dbus dbus-x11 python3-gi gir1.2-atspi-2.0
               wmctrl sway wtype grim jq xwayland x11-xserver-utils wl-clipboard
               mutter qt6-gtk-platformtheme xdg-desktop-portal xdg-desktop-portal-gtk
               orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng lintian devscripts
               shellcheck libclang-rt-dev kwin-wayland kwin-style-breeze plasma-integration
               kde-style-breeze adwaita-qt6)

# Runs a step, and on failure stops naming it.
step() {
    local what=$1
    shift
    echo "== $what"
    "$@" || { echo "error: $what failed" >&2; exit 1; }
}

# What the Windows build needs: the MinGW-w64 cross compiler (POSIX threads, as Qt needs), the
# tools that fetch and build Qt's source, and NSIS for the installer.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix ninja-build perl dpkg-dev xz-utils nsis)

# What running the Windows build's tests needs beyond the test packages: 64-bit Wine, and OCR
# to read the results off the screen.
WINE_TEST_PACKAGES=(wine wine64 fonts-wine imagemagick tesseract-ocr)

# Run rather than sourced: prints the sets.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -uo pipefail
    sets=(PROGRAM_BUILD BUILD RUN TEST WINDOWS WINE_TEST)
    if [ $# -eq 0 ]; then
        for set in "${sets[@]}"; do
            declare -n list=${set}_PACKAGES
            echo "${set}: ${list[*]}"
        done
        exit 0
    fi
    for set in "$@"; do
        case " ${sets[*]} " in
        *" ${set^^} "*) ;;
        *)
            echo "usage: $0 [${sets[*]}]... (not a set: $set)" >&2
            exit 2
            ;;
        esac
        declare -n list=${set^^}_PACKAGES
        printf '%s\n' "${list[@]}"
    done
fi
