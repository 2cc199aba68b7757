#!/usr/bin/python3
"""Drives the screen reader Orca through the program by keyboard and checks what it speaks.

Orca speaks through a private speech-dispatcher whose espeak-ng writes to a null audio sink; what
is spoken is read from Orca's debug log. Orca, the speech server and their settings live in a
private home that is removed afterwards.

Run inside an X session, a D-Bus session and an accessibility bus (atspi_session.sh):
    python3 orca_test.py PROGRAM
"""
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import tty
import unicodedata

from atspi_test import TITLE, check, failures  # noqa: E402


def words(text):
    """Returns text as compared: lower case, blanks collapsed, invisible format marks dropped."""
    text = "".join(c for c in text if unicodedata.category(c) != "Cf")
    return " ".join(text.lower().split())


def utterance(logged):
    """Returns what was spoken from the rest of its log line: the text up to its closing quote,
    without the voice the log may name after it."""
    said = re.match(r"(.*)'(?:\s*(?:voice=\S+\s*)?[\[{(].*)?\s*$", logged)
    return said.group(1) if said else logged


class Speech:
    """What Orca has spoken so far, read from its debug log as it is written."""

    MARK = "SPEECH OUTPUT: '"

    def __init__(self, keep):
        # A terminal for a log file: Orca's log is then written line by line, not in blocks.
        self.master, slave = os.openpty()
        tty.setraw(slave)
        self.path = os.ttyname(slave)
        self._slave = slave
        self._keep = keep
        self._lock = threading.Lock()
        self.spoken = []
        self.lines = []
        self.orca = None  # the process writing the log, once started
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b""
        with open(self._keep, "wb") as log:
            while True:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:
                    return
                if not chunk:
                    return
                log.write(chunk)
                log.flush()
                pending += chunk
                *lines, pending = pending.split(b"\n")
                for line in lines:
                    text = line.decode("utf-8", "replace").rstrip("\r")
                    with self._lock:
                        self.lines.append(text)
                        if self.MARK in text:
                            self.spoken.append(utterance(text.split(self.MARK, 1)[1]))

    def since(self, start):
        with self._lock:
            return self.spoken[start:]

    def mark(self):
        with self._lock:
            return len(self.spoken)

    def wait(self, start, pattern, what, timeout=15.0):
        """Waits for an utterance after start whose words match pattern (any utterance when
        pattern is None); returns its index, or None after timeout seconds."""
        found = re.compile(pattern) if pattern is not None else None
        deadline = time.monotonic() + timeout
        while True:
            for i, text in enumerate(self.since(start)):
                if found is None or found.search(words(text)):
                    check(True, what)
                    return start + i
            ended = self.orca is not None and self.orca.poll() is not None
            if time.monotonic() >= deadline or ended:
                why = f", Orca has ended with status {self.orca.returncode}" if ended else ""
                check(False, f"{what} (heard: {self.since(start)}{why})")
                return None
            time.sleep(0.05)

    def line_mark(self):
        with self._lock:
            return len(self.lines)

    def wait_line(self, start, pattern, what, timeout=15.0):
        """Waits for a line of Orca's log after line start that matches pattern. Each line is
        searched once, outside the lock: the log must keep being read, or Orca stops at its
        next write."""
        found = re.compile(pattern)
        deadline = time.monotonic() + timeout
        while True:
            with self._lock:
                new = self.lines[start:]
            start += len(new)
            if any(found.search(line) for line in new):
                check(True, what)
                return
            if time.monotonic() >= deadline:
                check(False, what)
                return
            time.sleep(0.05)

    def count(self, pattern):
        found = re.compile(pattern)
        return sum(1 for text in self.since(0) if found.search(words(text)))


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def hold(speech, keys, pattern, what):
    """Presses keys (xdotool's "Insert+KP_Enter" form) and holds them until Orca has said what
    matches pattern (anything when None), then lets go, as a person holds a key for a moment;
    returns the index of the utterance. Orca 51 takes a release that comes at once behind its
    press for new input, and flat review then starts again at the focus."""
    at = speech.mark()
    xdotool("keydown", keys)
    try:
        return speech.wait(at, pattern, what)
    finally:
        xdotool("keyup", keys)


# What Orca says of GO when it has the focus.
GO = r"\bgo\b.*\bbutton\b"


def tab_to_go(speech, keys, caret, what):
    """Sends keys (xdotool's arguments) to the field, then Tab once Orca has taken the field's caret
    at offset caret off its queue, and waits until Orca names GO, as a listener waits before the
    next key. Orca 51 takes focus events before the events queued ahead of them: a caret event of
    the field handled after GO's focus would take Orca back to the field, unannounced. And under
    load Orca's queue lags behind the keys: a Return right behind Tab brought Orca to the error
    box through its own key handling before GO's focus event, which then took it back to GO and
    to the box again, its message read twice."""
    logged = speech.line_mark()
    at = speech.mark()
    xdotool(*keys)
    speech.wait_line(logged, rf"Dequeued object:text-caret-moved\b.*\bnumber\b.*\({caret}, ?0\b",
                     f"Orca has the caret after {what}")
    xdotool("key", "Tab")
    speech.wait(at, GO, f"Tab reaches GO after {what}")


def orca_version():
    """Returns Orca's major version: "43.1" or "Orca version 51.1, AT-SPI2 version: ..."."""
    out = subprocess.run(["orca", "--version"], capture_output=True, text=True).stdout
    found = re.search(r"\b(\d+)\.\d+", out)
    return int(found.group(1)) if found else 0


def other_orcas():
    """Returns the processes named orca that this user runs, in any session."""
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/comm") as comm:
                named = comm.read().strip() == "orca"
            if named and os.stat(f"/proc/{entry}").st_uid == os.getuid():
                found.append(int(entry))
        except (OSError, ValueError):
            continue
    return found


def wait_for_other_orcas(seconds=120):
    """Orca refuses to start while another Orca of the same user runs, even in another session
    or root that shares the process table, such as a second suite run side by side: waits for
    those to end. Returns whether they did."""
    deadline = time.monotonic() + seconds
    while other_orcas():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.5)
    return True


def start_orca(speech, env, seconds=120, tries=5):
    """Starts Orca with its log to speech once no other Orca of this user runs; returns it, or
    None when another still runs after seconds. Another may start between the wait and this
    start, as in a suite run side by side: this one, or both, then end at once, and this one
    starts again, up to tries times."""
    deadline = time.monotonic() + seconds
    for _ in range(tries):
        if not wait_for_other_orcas(deadline - time.monotonic()):
            return None
        speech.orca = subprocess.Popen(["orca", "--debug-file", speech.path], env=env,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, start_new_session=True)
        # Up once it speaks; one that stays silent is the test's to report.
        silent = time.monotonic() + 15
        while speech.orca.poll() is None and not speech.since(0) and time.monotonic() < silent:
            time.sleep(0.05)
        if speech.orca.poll() is None:
            break
        # Where both gave up, one waits a moment longer than the other.
        time.sleep(random.uniform(0.2, 2.0))
    return speech.orca


def end(process):
    """Ends a process started in a group of its own, with whatever it started in that group."""
    if process is None or process.poll() is not None:
        return
    os.killpg(process.pid, signal.SIGTERM)
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()


def finish(program, orca, speechd, root):
    """Ends the program, Orca and the speech server, prints what Orca spoke if a check failed, and
    removes the test's folder."""
    if program is not None:
        program.terminate()
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
    end(orca)
    end(speechd)
    if failures:
        log = os.path.join(root, "orca-debug.log")
        if os.path.exists(log):
            with open(log, encoding="utf-8", errors="replace") as f:
                lines = [line.rstrip() for line in f]
            spoken = [line for line in lines if Speech.MARK in line]
            # Where Orca spoke nothing, the end of its log says where it stopped.
            print("--- what Orca spoke:" if spoken else "--- Orca spoke nothing; its log ends:")
            for line in spoken or lines[-40:]:
                print("  " + line)
    shutil.rmtree(root, ignore_errors=True)


def report():
    """Prints the outcome of the checks; returns the exit status."""
    if failures:
        print(f"orca: {len(failures)} check(s) failed: {failures}")
        return 1
    print("orca: all checks passed")
    return 0


def private_home(root):
    """Returns the environment for Orca and the speech server, their settings under root."""
    env = dict(os.environ)
    home = os.path.join(root, "home")
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"))
    speechd = os.path.join(env["XDG_CONFIG_HOME"], "speech-dispatcher")
    os.makedirs(speechd)
    os.makedirs(env["XDG_DATA_HOME"])
    os.makedirs(env["XDG_CACHE_HOME"])
    # libao's null driver: speech is synthesized and then dropped, no sound device needed.
    with open(os.path.join(home, ".libao"), "w") as f:
        f.write("default_driver=null\n")
    # The voice's own settings as its package installs them, where they are.
    voice = "/etc/speech-dispatcher/modules/espeak-ng.conf"
    voice = f' "{voice}"' if os.path.exists(voice) else ""
    with open(os.path.join(speechd, "speechd.conf"), "w") as f:
        f.write('AudioOutputMethod "libao"\n'
                f'AddModule "espeak-ng" "sd_espeak-ng"{voice}\n'
                'DefaultModule espeak-ng\n')
    socket = os.path.join(root, "speechd.sock")
    env["SPEECHD_ADDRESS"] = "unix_socket:" + socket
    return env, speechd, socket


def main():
    program_path = sys.argv[1]
    root = tempfile.mkdtemp(prefix="orca-test.")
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

        # A held key must not repeat: the test holds each key until Orca has spoken, which a
        # loaded machine may take longer for than the server's repeat delay.
        subprocess.run(["xset", "r", "off"], check=True)
        version = orca_version()
        speech = Speech(os.path.join(root, "orca-debug.log"))
        orca = start_orca(speech, env)
        check(orca is not None, "no other Orca of this user runs")
        speech.wait(0, r"screen reader on", "Orca is running and speaks")

        at = speech.mark()
        program = subprocess.Popen([program_path])
        title = words(TITLE)
        # Orca 51 leaves out the role of what it takes as focused already, the new window included,
        # as it does for GTK's windows; before, the role follows the title.
        window = rf"\b{title}\b" if version >= 51 else rf"{title}.*\b(frame|window)\b"
        field = r"\bnumber\b.*\b(text|entry)\b"
        speech.wait(at, window, f"the start announces the window by its title (Orca {version})")
        speech.wait(at, field, "the focus starts in the number field")

        # Orca's commands, with its modifier Insert and the keypad of its desktop layout.
        hold(speech, "Insert+KP_Enter", rf"\b{title}\b",
             "reading the title says the window's title")

        results = r"\broot 3, remainder 1\b"
        tab_to_go(speech, ["type", "--delay", "50", "28"], 2, "the typed number")
        hold(speech, "KP_Enter", GO, "where am I names the button")
        check(speech.count(results) == 0, "typing and moving the focus announce no results")

        at = speech.mark()
        xdotool("key", "Return")
        first = speech.wait(at, results, "GO has the results spoken with their captions")
        xdotool("key", "Return")
        if first is not None:
            speech.wait(first + 1, results, "GO again has the same results spoken again")

        # Held until the field is heard, as the commands are: the keys' release then cannot reach
        # Orca before it has the field's focus and caret events.
        hold(speech, "shift+Tab", field, "Shift+Tab returns to the field")
        check(speech.count(results) == 2, "the results are spoken once per press of GO, "
              f"not after (heard {speech.count(results)} times)")

        tab_to_go(speech, ["key", "BackSpace", "BackSpace", "minus"], 1, "the minus")
        at = speech.mark()
        xdotool("key", "Return")
        message = words("'-' is not a valid integer value.")
        speech.wait(at, r"\balert\b", "the error box is announced as an alert")
        speech.wait(at, re.escape(message), "the error box's message is read")
        speech.wait(at, r"\bok\b.*\bbutton\b", "the focus is on OK")
        heard = sum(1 for text in speech.since(at) if message in words(text))
        check(heard == 1, f"the box's message is read once as the box opens (heard {heard})")

        # Flat review: the line above OK is the message; its first characters one by one.
        hold(speech, "KP_Home", re.escape(message),
             "reviewing the line above OK reads the message")
        reviewed = []
        for key in ["KP_Down", "KP_Page_Down", "KP_Page_Down", "KP_Page_Down"]:
            said = hold(speech, key, None, f"reviewing a character ({key}) says something")
            reviewed.append(speech.since(said)[0] if said is not None else "")
        # The message holds no invisible marks: the first three characters are all there is.
        check(reviewed[:3] == ["'", "-", "'"],
              f"character review reads the quote, the dash and the quote: {reviewed}")

        at = speech.mark()
        xdotool("key", "Return")
        # Orca 43 names the window's role again here, Orca 48 only its title.
        speech.wait(at, rf"\b{title}\b", "after OK the window is announced again")
        speech.wait(at, GO, "after OK the focus is back on GO")
        check(speech.count(results) == 2, "the error announces no results")
    finally:
        finish(program, orca, speechd, root)
    return report()


if __name__ == "__main__":
    sys.exit(main())
