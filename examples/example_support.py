"""What the examples share: the command line, the library's stored port parameters, creating
and opening an object with a clear message when that fails, and reading reply lines while the
script's message boxes stay alive."""

import argparse
import ctypes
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


def _library_folder():
    # The package sits two folders below the libraries, in a build tree and installed.
    package = os.path.realpath(automation.__path__[0])
    return os.path.dirname(os.path.dirname(package))


def _base():
    """The platform's own profile functions, so the examples read and write the stores exactly
    as the library does (same parser, same lock, same atomic replace)."""
    global _BASE
    if _BASE is None:
        library = ctypes.CDLL(os.path.join(_library_folder(), "libzbase.so"))
        library.GetPrivateProfileIntA.restype = ctypes.c_uint32
        library.GetPrivateProfileIntA.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32,
                                                  ctypes.c_char_p]
        library.GetPrivateProfileStringA.restype = ctypes.c_uint32
        library.GetPrivateProfileStringA.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p,
                                                     ctypes.c_char_p, ctypes.c_uint32, ctypes.c_char_p]
        library.GetLastError.restype = ctypes.c_uint32
        library.FormatMessageA.restype = ctypes.c_uint32
        library.FormatMessageA.argtypes = [ctypes.c_uint32, ctypes.c_void_p, ctypes.c_uint32, ctypes.c_uint32,
                                           ctypes.c_char_p, ctypes.c_uint32, ctypes.c_void_p]
        library.WritePrivateProfileStringA.restype = ctypes.c_int32
        library.WritePrivateProfileStringA.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p,
                                                       ctypes.c_char_p]
        _BASE = library
    return _BASE


_BASE = None


def _profile_int(file, section, key, default):
    value = _base().GetPrivateProfileIntA(section.encode(), key.encode(), default, file.encode())
    return value - (1 << 32) if value >= 1 << 31 else value


def stored_settings():
    """The port parameters a new object loads from the library's profile."""
    settings = {}
    for key, default in DEFAULTS.items():
        value = _profile_int("zendrik.ini", SECTION, key, 9999 if key == "Port" else 0)
        if key == "Port":
            settings[key] = default if value == 9999 else value
        elif key in ("Parity", "Stopbits", "Handshake"):
            settings[key] = value & 0xFF
        else:
            settings[key] = (value & 0xFF if key == "Size" else value & 0xFFFFFFFF) or default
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
    buffer = ctypes.create_string_buffer(4096)
    _base().GetPrivateProfileStringA(b"Ports", com.encode(), b"", buffer, len(buffer), b"ports.ini")
    return buffer.value.decode("cp1252") or "/dev/ttyS%d" % PORTS.index(com)


def store_port(com):
    """Stores COMn as the library's port ("Port" of [Zendrik] in zendrik.ini) through the
    platform's profile functions, as the parameter dialog's OK does, keeping every other line."""
    value = str(PORTS.index(com)).encode()
    base = _base()
    if not base.WritePrivateProfileStringA(SECTION.encode(), b"Port", value, b"zendrik.ini"):
        text = ctypes.create_string_buffer(400)
        base.FormatMessageA(0x1000, None, base.GetLastError(), 0, text, len(text), None)
        fail("cannot store %s as the port in %s: %s" %
             (com, config_directory(), text.value.decode("cp1252").strip() or "unknown error"))


def create(progid):
    """An object of the class, or a message that says what to do."""
    try:
        return automation.Dispatch(progid)
    except automation.AutomationError as error:
        library = os.path.join(_library_folder(), "zendrik.so")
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
