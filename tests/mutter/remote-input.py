#!/usr/bin/python3
"""Real input in the Mutter session on the session bus, through Mutter's remote desktop interface:
the keys and pointer of a session of its own, which ends with the call.
  remote-input.py STEP...
Each STEP is one of:
  "type TEXT"       types the characters of TEXT (printable ASCII);
  "key K1 K2..."    presses and lets go each named key, "shift+Tab" with Shift held, names as
                    xdotool has them (Tab, Return, KP_Enter, BackSpace, shift+Insert, alt+F4...);
  "move DX DY"      moves the pointer by DX, DY pixels (absolute motion needs a screen cast);
  "click BUTTON"    presses and lets go a pointer button (1 left, 2 middle, 3 right).
Exits with 0 once Mutter has taken every event, 1 on the first it refused, 2 on bad usage.
  remote-input.py --hold FILE
keeps a session of its own until ended, and writes FILE once it has started. While no session
runs, Mutter's seat has no keyboard: one that comes with each call is announced to clients only
after the call's first keys, which they never see."""

import signal
import sys

from gi.repository import Gio, GLib

# The keys the suites press, by xdotool's name, as X key symbols.
KEYSYMS = {
    "BackSpace": 0xFF08, "Tab": 0xFF09, "Return": 0xFF0D, "Escape": 0xFF1B, "Delete": 0xFFFF,
    "Home": 0xFF50, "Left": 0xFF51, "Up": 0xFF52, "Right": 0xFF53, "Down": 0xFF54, "End": 0xFF57,
    "Insert": 0xFF63, "Menu": 0xFF67, "KP_Enter": 0xFF8D, "F4": 0xFFC1, "Shift_L": 0xFFE1,
    "Control_L": 0xFFE3, "Alt_L": 0xFFE9, "space": 0x20, "minus": 0x2D, "dollar": 0x24,
}
MODIFIERS = {"shift": "Shift_L", "ctrl": "Control_L", "alt": "Alt_L"}
# Pointer buttons as evdev codes: BTN_LEFT, BTN_MIDDLE, BTN_RIGHT.
BUTTONS = {"1": 0x110, "2": 0x112, "3": 0x111}

SESSION = "org.gnome.Mutter.RemoteDesktop.Session"


def keysym(name):
    if name in KEYSYMS:
        return KEYSYMS[name]
    if len(name) == 1 and 0x20 < ord(name) < 0x7F:
        return ord(name)
    raise ValueError(f"unknown key '{name}'")


def events(step):
    """The calls one step makes, as (method, arguments)."""
    command, _, rest = step.partition(" ")
    if command == "type":
        for ch in rest:
            if not 0x20 <= ord(ch) < 0x7F:
                raise ValueError(f"cannot type '{ch}'")
            yield from (("NotifyKeyboardKeysym", GLib.Variant("(ub)", (ord(ch), down)))
                        for down in (True, False))
    elif command == "key":
        for key in rest.split():
            *held, name = key.split("+")
            held = [keysym(MODIFIERS.get(m, m)) for m in held]
            for sym in held:
                yield "NotifyKeyboardKeysym", GLib.Variant("(ub)", (sym, True))
            for down in (True, False):
                yield "NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym(name), down))
            for sym in reversed(held):
                yield "NotifyKeyboardKeysym", GLib.Variant("(ub)", (sym, False))
    elif command == "move":
        dx, dy = (float(v) for v in rest.split())
        yield "NotifyPointerMotionRelative", GLib.Variant("(dd)", (dx, dy))
    elif command == "click":
        for down in (True, False):
            yield "NotifyPointerButton", GLib.Variant("(ib)", (BUTTONS[rest], down))
    else:
        raise ValueError(f"unknown step '{step}'")


def hold(ready):
    """Keeps a session until a signal ends the process."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    proxy = "org.gnome.Mutter.RemoteDesktop"
    session = bus.call_sync(proxy, "/org/gnome/Mutter/RemoteDesktop", proxy, "CreateSession",
                            None, GLib.VariantType("(o)"), Gio.DBusCallFlags.NONE, 10000,
                            None).unpack()[0]
    # Mutter makes a session's keyboard and pointer on their first events: a Shift that types
    # nothing, a move by nothing.
    for method, args in (("Start", None),
                         ("NotifyKeyboardKeysym", GLib.Variant("(ub)", (KEYSYMS["Shift_L"], True))),
                         ("NotifyKeyboardKeysym", GLib.Variant("(ub)", (KEYSYMS["Shift_L"], False))),
                         ("NotifyPointerMotionRelative", GLib.Variant("(dd)", (0.0, 0.0)))):
        bus.call_sync(proxy, session, SESSION, method, args, None, Gio.DBusCallFlags.NONE, 10000,
                      None)
    with open(ready, "w", encoding="ascii") as f:
        f.write(session + "\n")
    loop = GLib.MainLoop()
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, sig, loop.quit)
    loop.run()
    return 0


def main(steps):
    try:
        calls = [call for step in steps for call in events(step)]
    except (ValueError, KeyError) as error:
        print(f"remote-input: {error}", file=sys.stderr)
        return 2
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)

    def call(path, interface, method, args=None, reply=None):
        return bus.call_sync("org.gnome.Mutter.RemoteDesktop", path, interface, method, args,
                             reply, Gio.DBusCallFlags.NONE, 10000, None)

    try:
        session = call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                       "CreateSession", None, GLib.VariantType("(o)")).unpack()[0]
        call(session, SESSION, "Start")
        try:
            for method, args in calls:
                call(session, SESSION, method, args)
        finally:
            call(session, SESSION, "Stop")
    except GLib.Error as error:
        print(f"remote-input: {error.message}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    if len(sys.argv) < 2 or (sys.argv[1] == "--hold" and len(sys.argv) != 3):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(hold(sys.argv[2]) if sys.argv[1] == "--hold" else main(sys.argv[1:]))
