"""What the examples share: the command line, the library's stored port parameters, creating
and opening an object with a clear message when that fails, and reading reply lines while the
script's message boxes stay alive."""

import argparse
import fcntl
import os
import sys
import tempfile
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

PORTS = ("COM1", "COM2", "COM3", "COM4")
SECTION = "Zendrik"
# The stored parameters and what the library uses when a key is absent or 0.
DEFAULTS = {"Port": 1, "Baudrate": 9600, "Parity": 0, "Size": 8, "Stopbits": 0,
            "Handshake": 0, "Receive Buffer": 100, "Transmit Buffer": 100}
PARITY = ("none", "odd", "even", "mark", "space")
STOP_BITS = ("1", "1.5", "2")
HANDSHAKE = ("none", "XON/XOFF", "RTS/CTS", "DTR/DSR")
REGDB_E_CLASSNOTREG = 0x80040154
CO_E_CLASSSTRING = 0x800401F3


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


def config_directory():
    home = os.environ.get("XDG_CONFIG_HOME", "")
    if not home.startswith("/"):
        home = os.path.join(os.path.expanduser("~"), ".config")
    return os.path.join(home, "zendrik")


def _ini_lines(path):
    try:
        with open(path, "rb") as file:
            return file.read().decode("cp1252", "replace").splitlines(keepends=True)
    except FileNotFoundError:
        return []


def _key_of(line):
    body = line.strip()
    if not body or body.startswith(";") or body.startswith("[") or "=" not in body:
        return None
    return body.split("=", 1)[0].strip()


def _section_of(line):
    body = line.strip()
    if body.startswith("[") and "]" in body:
        return body[1:body.index("]")].strip()
    return None


def _ini_values(path, section):
    """Keys of one section, names folded to lower case, read as the library reads them."""
    values, inside = {}, False
    for line in _ini_lines(path):
        name = _section_of(line)
        if name is not None:
            inside = name.lower() == section.lower()
        elif inside and _key_of(line) is not None:
            values.setdefault(_key_of(line).lower(), line.split("=", 1)[1].strip())
    return values


def stored_settings():
    """The port parameters a new object loads from the library's profile."""
    values = _ini_values(os.path.join(config_directory(), "zendrik.ini"), SECTION)
    settings = {}
    for key, default in DEFAULTS.items():
        try:
            value = int(values[key.lower()])
        except (KeyError, ValueError):
            value = 9999 if key == "Port" else 0
        if key == "Port":
            settings[key] = default if value == 9999 else value
        elif key in ("Parity", "Stopbits", "Handshake"):
            settings[key] = value & 0xFF
        else:
            settings[key] = (value & 0xFF if key == "Size" else value) or default
    return settings


def port_name(settings):
    index = settings["Port"]
    return PORTS[index] if 0 <= index < len(PORTS) else "port %d" % index


def describe(settings):
    def pick(names, code):
        return names[code] if 0 <= code < len(names) else "code %d" % code
    return "%s, %d bit/s, %d data bits, parity %s, %s stop bit(s), handshake %s" % (
        port_name(settings), settings["Baudrate"], settings["Size"],
        pick(PARITY, settings["Parity"]), pick(STOP_BITS, settings["Stopbits"]),
        pick(HANDSHAKE, settings["Handshake"]))


def device_of(com):
    """The device a COM port opens: its entry in ports.ini, else /dev/ttyS0../dev/ttyS3."""
    values = _ini_values(os.path.join(config_directory(), "ports.ini"), "Ports")
    return values.get(com.lower()) or "/dev/ttyS%d" % PORTS.index(com)


def store_port(com):
    """Stores COMn as the library's port ("Port" of [Zendrik] in zendrik.ini), under the
    store's lock and by rename like the library's own writes, keeping every other line."""
    try:
        _store_port(com)
    except OSError as error:
        fail("cannot store %s as the port in %s: %s" % (com, config_directory(), error.strerror))


def _store_port(com):
    folder = config_directory()
    os.makedirs(folder, mode=0o700, exist_ok=True)
    path = os.path.join(folder, "zendrik.ini")
    entry = "Port=%d\n" % PORTS.index(com)
    lock = os.open(path + ".lock", os.O_RDWR | os.O_CREAT | os.O_CLOEXEC, 0o600)
    try:
        fcntl.flock(lock, fcntl.LOCK_EX)
        lines = _ini_lines(path)
        if lines and not lines[-1].endswith(("\n", "\r")):
            lines[-1] += "\n"
        start = end = None
        for number, line in enumerate(lines):
            name = _section_of(line)
            if name is not None and start is not None and end is None:
                end = number
            if name is not None and name.lower() == SECTION.lower() and start is None:
                start = number
        if start is None:
            lines += ["[%s]\n" % SECTION, entry]
        else:
            end = len(lines) if end is None else end
            keys = [n for n in range(start + 1, end) if (_key_of(lines[n]) or "").lower() == "port"]
            if keys:
                lines[keys[0]] = entry
            else:
                lines.insert(start + 1, entry)
        descriptor, temporary = tempfile.mkstemp(dir=folder, prefix="zendrik.ini.tmp-")
        try:
            with os.fdopen(descriptor, "wb") as file:
                file.write("".join(lines).encode("cp1252", "replace"))
                file.flush()
                os.fsync(file.fileno())
            os.replace(temporary, path)
        except BaseException:
            os.unlink(temporary)
            raise
        directory = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
        os.fsync(directory)
        os.close(directory)
    finally:
        os.close(lock)


def create(progid):
    """An object of the class, or a message that says what to do."""
    try:
        return automation.Dispatch(progid)
    except automation.AutomationError as error:
        # The package sits one folder below the libraries, in a build tree and installed.
        package = os.path.realpath(automation.__path__[0])
        library = os.path.join(os.path.dirname(os.path.dirname(package)), "zendrik.so")
        if error.hresult in (REGDB_E_CLASSNOTREG, CO_E_CLASSSTRING):
            fail("cannot create %s: class not registered — run zendrik-regsvr %s" %
                 (progid, library))
        fail("cannot create %s: %s" % (progid, error))


def connect(progid, com):
    """Stores the port if one was given, creates the object and opens the port."""
    if com:
        store_port(com)
    settings = stored_settings()
    obj = create(progid)
    if not obj.OpenPort():
        name = port_name(settings)
        if name not in PORTS:
            fail("cannot open %s: the stored port names no COM port — pass --port COMn" % name)
        fail("cannot open %s (%s): missing, busy or not a serial device — see "
             "zendrik-ports test %s, or map it with zendrik-ports map %s DEVICE" %
             (name, device_of(name), name, name))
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
