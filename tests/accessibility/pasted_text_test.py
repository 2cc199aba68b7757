#!/usr/bin/python3
"""Pastes texts into the running program, presses GO and reads the error box as a screen reader
does: the box's text must be read whole, the stand-ins for invisible characters as words.

Run inside an X session and a D-Bus session: python3 pasted_text_test.py PROGRAM
"""
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

sys.dont_write_bytecode = True  # no cache of the module below in the source tree
import atspi_test as at  # noqa: E402

WORDS = "' is not a valid integer value."

# The pasted bytes, the box's text as read, the field's length, and the keys pressed after the
# paste with the field's length then. The bus carries the name alone; what the box shows is
# checked by the window's suites.
CASES = [
    ("NUL", b"1\x002", "'1 null 2" + WORDS, 3, [], 3),
    ("right-to-left override", "\u202e27".encode(), "' right-to-left override 27" + WORDS, 3,
     [], 3),
    ("zero width space", "1\u200b2".encode(), "'1 zero width space 2" + WORDS, 3, [], 3),
    ("line feed and tab", b"1\n2\t", "'1 line feed 2 tab " + WORDS, 4, [], 4),
    ("markup", b"<b>1</b>", "'<b>1</b>" + WORDS, 8, [], 8),
    ("Hebrew", "\u05d0-1".encode(), "'\u05d0-1" + WORDS, 3, [], 3),
    ("no-break space", "\u00a05".encode(), "' no-break space 5" + WORDS, 2, [], 2),
    ("object replacement character", "1\ufffc2".encode(),
     "'1 object replacement character 2" + WORDS, 3, [], 3),
    # A BOM that comes first only once the field's first character is deleted.
    ("byte order mark first", "1\ufeff5".encode(), "' byte order mark 5" + WORDS, 3,
     ["Home", "Delete"], 2),
]


def own_clipboard(data):
    """Makes xclip own the clipboard with data, as after a copy in another program."""
    subprocess.run(["xclip", "-selection", "clipboard"], input=data, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        out = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True)
        if out.returncode == 0 and out.stdout == data:
            return
        time.sleep(0.05)
    at.check(False, "xclip owns the clipboard")
    raise SystemExit(at.finish())


def main():
    Atspi.init()
    program = subprocess.Popen([sys.argv[1]])
    try:
        name = os.path.basename(sys.argv[1])
        app = at.wait_for(lambda: at.application(name), "the program appears on the bus")
        window = at.wait_for(lambda: at.window_with(app, Atspi.Role.FILLER, name=at.TITLE) or
                             at.window_with(app, Atspi.Role.FRAME, name=at.TITLE),
                             "its window is named by its caption")
        wid = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", at.TITLE],
                             check=True, capture_output=True, text=True).stdout.split()[0]
        at.xdotool("windowactivate", "--sync", wid)
        field = (at.by_role(window, Atspi.Role.TEXT) + at.by_role(window, Atspi.Role.ENTRY))[0]

        def field_length():
            return Atspi.Text.get_character_count(field)

        for what, pasted, spoken, length, keys, length_then in CASES:
            own_clipboard(pasted)
            # BackSpace deletes the selection; Shift+Insert pastes, past the typing filter.
            at.xdotool("key", "--delay", "30", "Home", "shift+End", "BackSpace")
            at.wait_for(lambda: field_length() == 0, f"{what}: the field is emptied")
            at.xdotool("key", "shift+Insert")
            at.wait_for(lambda: field_length() == length,
                        f"{what}: the field holds all {length} characters pasted")
            if keys:
                at.xdotool("key", "--delay", "30", *keys)
                at.wait_for(lambda: field_length() == length_then,
                            f"{what}: the field holds {length_then} characters after {keys}")
            at.xdotool("key", "--delay", "30", "Tab", "Return")
            box = at.wait_for(lambda: at.window_with(app, Atspi.Role.DIALOG, text=spoken) or
                              at.window_with(app, Atspi.Role.ALERT, text=spoken),
                              f"{what}: the error box is read {spoken!r}")
            at.check(any(d.get_name() == spoken for d in at.descendants(box)),
                     f"{what}: the box's text is read whole: {spoken!r}")
            at.xdotool("key", "Return")
            at.wait_for(lambda: at.window_with(app, Atspi.Role.DIALOG, text=spoken) is None and
                        at.window_with(app, Atspi.Role.ALERT, text=spoken) is None,
                        f"{what}: the error box closes")
            at.xdotool("key", "shift+Tab")
    finally:
        program.terminate()
        program.wait(10)
    return at.finish()


if __name__ == "__main__":
    sys.exit(main())
