#!/usr/bin/env bash
# Runs an accessibility test (atspi_test.py unless named) with the accessibility bus up and a
# screen reader announced, as on a desktop where one runs. Expects DISPLAY and a session bus
# (DBUS_SESSION_BUS_ADDRESS) to be set.
#   atspi_session.sh PROGRAM [TEST_SCRIPT]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=$1
script=${2:-$here/atspi_test.py}
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || {
    echo "atspi_session: no session bus" >&2
    exit 1
}

/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!
# The launcher may be gone already: that is no failure.
trap 'kill "$launcher" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.freedesktop.DBus.Properties.Set string:org.a11y.Status \
        string:ScreenReaderEnabled variant:boolean:true >/dev/null 2>&1 && break
    sleep 0.1
done
# -B: the test scripts, and atspi_test.py that they import, leave no bytecode in the tree.
/usr/bin/python3 -B "$script" "$program" 2>&1 |
    grep -v -e 'Failed to set fd limit' -e 'Activating service' -e 'Successfully activated' \
        -e 'SpiRegistry daemon'
