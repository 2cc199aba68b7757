#!/usr/bin/python3
"""Reads the running program through the desktop accessibility bus, as a screen reader does.

Run inside an X session and a D-Bus session: python3 atspi_test.py PROGRAM
"""
import os
import subprocess
import sys
import time
from pathlib import Path

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

TITLE = (Path(__file__).resolve().parent.parent / "window-title.txt").read_text().rstrip("\n")
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def pump(seconds=0.0):
    """Runs the GLib main loop so that queued accessibility events are dispatched."""
    deadline = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= deadline:
            return
        time.sleep(0.02)


def wait_for(find, what, timeout=15.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        pump()
        try:
            found = find()
        except GLib.Error:
            found = None
        if found:
            return found
        time.sleep(0.05)
    check(False, what)
    raise SystemExit(finish())


def children(acc):
    return [acc.get_child_at_index(i) for i in range(acc.get_child_count())]


def descendants(acc):
    for child in children(acc):
        if child is not None:
            yield child
            yield from descendants(child)


def targets(acc, relation):
    names = []
    for rel in acc.get_relation_set():
        if rel.get_relation_type() == relation:
            names += [rel.get_target(i).get_name() for i in range(rel.get_n_targets())]
    return names


def application(name):
    desktop = Atspi.get_desktop(0)
    return next((a for a in children(desktop) if a is not None and a.get_name() == name), None)


def window_with(app, role, name=None, text=None):
    """Returns a top-level of app with the given role, named name or holding a label text."""
    for top in children(app):
        if top is None or top.get_role() != role:
            continue
        if name is not None and top.get_name() == name:
            return top
        if text is not None and any(text in (d.get_name() or "") for d in descendants(top)):
            return top
    return None


def by_role(top, role):
    return [d for d in descendants(top) if d.get_role() == role]


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def finish():
    if failures:
        print(f"accessibility: {len(failures)} check(s) failed: {failures}")
        return 1
    print("accessibility: all checks passed")
    return 0


def main():
    Atspi.init()
    focused = []

    def on_focus(event):
        if event.detail1 == 1:
            focused.append((event.source.get_role(), event.source.get_name()))

    listener = Atspi.EventListener.new(on_focus)
    listener.register("object:state-changed:focused")

    program = subprocess.Popen([sys.argv[1]])
    try:
        name = os.path.basename(sys.argv[1])
        app = wait_for(lambda: application(name), "the program appears on the bus")
        window = wait_for(lambda: window_with(app, Atspi.Role.FRAME, name=TITLE),
                          "its window is a frame named by its caption")
        wid = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", TITLE],
                             check=True, capture_output=True, text=True).stdout.split()[0]
        xdotool("windowactivate", "--sync", wid)

        entries = by_role(window, Atspi.Role.TEXT) + by_role(window, Atspi.Role.ENTRY)
        check([e.get_name() for e in entries] == ["number"], "the number field is named 'number'")
        check(targets(entries[0], Atspi.RelationType.LABELLED_BY) == ["number"],
              "the number field is labelled by its caption")
        buttons = by_role(window, Atspi.Role.PUSH_BUTTON)
        check([b.get_name() for b in buttons] == ["GO"], "GO is a button named 'GO'")

        def result(caption):
            return next((d for d in by_role(window, Atspi.Role.LABEL)
                         if targets(d, Atspi.RelationType.LABELLED_BY) == [caption]), None)

        check(result("root") is not None and result("remainder") is not None,
              "each result is labelled by its caption")

        xdotool("type", "--delay", "30", "28")
        xdotool("key", "Tab")
        # By role, not by the role's name: AT-SPI 2.46 names it "push button", 2.56 "button".
        wait_for(lambda: (Atspi.Role.PUSH_BUTTON, "GO") in focused,
                 "moving the focus to GO is reported")
        xdotool("key", "Return")
        wait_for(lambda: result("root") is not None and result("root").get_name() == "3",
                 "the root is read as its value, 3")
        # The two results change one after the other; each reaches the bus by its own event.
        wait_for(lambda: result("remainder") is not None and result("remainder").get_name() == "1",
                 "the remainder is read as its value, 1")

        xdotool("key", "shift+Tab")
        wait_for(lambda: any(r in (Atspi.Role.TEXT, Atspi.Role.ENTRY) and n == "number"
                             for r, n in focused), "moving the focus back to the field is reported")
        xdotool("key", "BackSpace", "BackSpace", "minus", "Tab", "Return")
        # The program's words, nothing invisible added.
        message = "'-' is not a valid integer value."
        box = wait_for(lambda: window_with(app, Atspi.Role.DIALOG, text=message) or
                       window_with(app, Atspi.Role.ALERT, text=message),
                       "the error box appears")
        check(any(d.get_name() == message for d in descendants(box)),
              "the error box's text is readable")
        check([b.get_name() for b in by_role(box, Atspi.Role.PUSH_BUTTON)] == ["OK"],
              "the error box has one button, OK")
        xdotool("key", "Return")
        wait_for(lambda: window_with(app, Atspi.Role.DIALOG, text=message) is None and
                 window_with(app, Atspi.Role.ALERT, text=message) is None,
                 "the error box closes")
    finally:
        listener.deregister("object:state-changed:focused")
        program.terminate()
        program.wait(10)
    return finish()


if __name__ == "__main__":
    sys.exit(main())
