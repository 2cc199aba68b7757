#!/usr/bin/python3
"""What the screen reader Orca speaks of the program as a native Wayland window under GNOME's
Mutter: the window at start, the results after GO and the error box's message. Keys come from
Mutter's remote desktop interface (tests/mutter/remote-input.py); Orca and its speech server as in
orca_test.py.

Run inside a Mutter session with its lasting remote desktop session (mutter-session.sh
--keyboard), a D-Bus session and an accessibility bus (atspi_session.sh):
    python3 orca_mutter_test.py PROGRAM
"""
import os
import re
import subprocess
import sys
import tempfile
import time

from atspi_test import TITLE, check  # noqa: E402
from orca_test import Speech, finish, orca_version, private_home, report, start_orca, words

REMOTE_INPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "mutter",
                            "remote-input.py")


def keys(*steps):
    subprocess.run([REMOTE_INPUT, *steps], check=True)


def main():
    program_path = sys.argv[1]
    root = tempfile.mkdtemp(prefix="orca-mutter-test.")
    speechd = orca = program = None
    try:
        env, config, socket = private_home(root)
        speechd = subprocess.Popen(
            ["speech-dispatcher", "--run-single", "--timeout", "0",
             "--communication-method", "unix_socket", "--socket-path", socket,
             "--config-dir", config, "--log-dir", root],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        deadline = time.monotonic() + 15
        while not os.path.exists(socket) and time.monotonic() < deadline:
            time.sleep(0.05)
        check(os.path.exists(socket), "the speech server is up")

        version = orca_version()
        speech = Speech(os.path.join(root, "orca-debug.log"))
        orca = start_orca(speech, env)
        check(orca is not None, "no other Orca of this user runs")
        speech.wait(0, r"screen reader on", f"Orca {version} is running and speaks")

        at = speech.mark()
        program = subprocess.Popen([program_path])
        title = words(TITLE)
        speech.wait(at, rf"\b{title}\b", "the start announces the window by its title")
        speech.wait(at, r"\bnumber\b.*\b(text|entry)\b", "the focus starts in the number field")

        at = speech.mark()
        keys("type 28", "key Tab Return")
        speech.wait(at, r"\broot 3, remainder 1\b", "GO has the results spoken with their captions")

        at = speech.mark()
        keys("key shift+Tab BackSpace", "type -", "key Tab Return")
        speech.wait(at, r"\balert\b", "the error box is announced as an alert")
        speech.wait(at, re.escape(words("'-' is not a valid integer value.")),
                    "the box's message is read")
        speech.wait(at, r"\bok\b.*\bbutton\b", "the focus is on OK")

        at = speech.mark()
        keys("key Return")
        speech.wait(at, r"\bgo\b.*\bbutton\b", "after OK the focus is back on GO")
    finally:
        finish(program, orca, speechd, root)
    return report()


if __name__ == "__main__":
    sys.exit(main())
