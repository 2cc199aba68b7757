#!/usr/bin/env bash
# Run in an X session made with --no-bus: checks that no session bus answers there, although
# dbus-launch is installed, which starts one for the display wherever libdbus finds no address.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../require-tools.sh"
require_tools no-bus dbus-launch:dbus-x11 dbus-send:dbus-bin

if reply=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetId 2>&1); then
    echo "FAIL: a session bus answers at '${DBUS_SESSION_BUS_ADDRESS-}': $reply" >&2
    exit 1
fi
echo "PASS: no session bus: $reply"
