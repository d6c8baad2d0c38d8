"""What the examples share: the command line, creating and opening an object with a clear
message when that fails, and reading reply lines while the script's message boxes stay alive.
The stored parameters and the port map are the package's own helpers (automation.profile,
automation.ports)."""

import argparse
import os
import sys
import time

PROGRAM = os.path.basename(sys.argv[0])


def fail(text, status=1):
    print("%s: %s" % (PROGRAM, text), file=sys.stderr)
    sys.exit(status)


try:
    import automation
except ImportError as error:
    fail("cannot import the automation package (%s): put its folder on PYTHONPATH, "
         "<prefix>/lib/zendrik/python after installation or build/normal/lib/python in a "
         "build tree" % error)

PORTS = automation.ports.NAMES


def parser(doc):
    """A command line whose --port defaults to $ZENDRIK_PORT, else to the stored port."""
    summary, _, details = doc.split("\n\n", 2)  # the second paragraph repeats the usage
    result = argparse.ArgumentParser(description=summary, epilog=details,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    result.add_argument("--port", type=com_port, metavar="COMn", default=os.environ.get("ZENDRIK_PORT") or None,
                        help="COM1..COM4, stored as the library's port like the parameter "
                             "dialog does (default: $ZENDRIK_PORT, else the stored port)")
    return result


def com_port(text):
    name = text.strip().upper()
    if name not in PORTS:
        raise argparse.ArgumentTypeError("%r is not one of COM1..COM4" % text)
    return name


def store_port(com):
    """Stores COMn as the library's port, as the parameter dialog's OK does, keeping every
    other key and line."""
    try:
        automation.profile.update(port=com)
    except OSError as error:
        fail("cannot store %s as the port: %s" % (com, error))


def create(progid):
    """An object of the class, or a message that says what to do."""
    try:
        return automation.Dispatch(progid)
    except automation.AutomationError as error:
        fail("cannot create %s: %s" % (progid, error.detail or error))


def connect(progid, com):
    """Stores the port if one was given, creates the object and opens the port."""
    if com:
        store_port(com)
    settings = automation.profile.read()
    obj = create(progid)
    if not obj.OpenPort():
        if settings.port not in PORTS:
            fail("cannot open port %s: the stored port names no COM port — pass --port COMn" % settings.port)
        fail("cannot open %s: %s — see zendrik-ports test %s, or map it with zendrik-ports map %s DEVICE" %
             (settings.port, automation.last_error().detail or "missing, busy or not a serial device",
              settings.port, settings.port))
    return obj, settings


class Stopped(Exception):
    """The user asked the script to stop waiting."""


class LineReader:
    """Reply lines of a device: text up to CR or LF; empty lines are skipped."""

    def __init__(self, obj):
        self.obj = obj
        self.pending = ""
        self.complete = []

    def lines(self):
        """Lets the script's windows work, takes what arrived and returns the complete lines."""
        self.obj.ControlToWindows()
        if self.obj.IsStringAvailable():
            self.pending += self.obj.ReceiveBuffer
            *lines, self.pending = self.pending.replace("\r", "\n").split("\n")
            self.complete += [line for line in lines if line]
        taken, self.complete = self.complete, []
        return taken

    def line(self, timeout, stop=lambda: False):
        """The next line; None when `timeout` seconds pass; Stopped when stop() says so."""
        deadline = time.monotonic() + timeout
        while not self.complete:
            if stop():
                raise Stopped()
            if time.monotonic() >= deadline:
                return None
            self.complete = self.lines()
            if not self.complete:
                time.sleep(0.002)
        return self.complete.pop(0)
