"""Failures: AutomationError and the Python exceptions it also is, and last_error(), the
platform's account of why a member returned False."""

import os

from . import _platform
from ._members_info import member_row
from ._runtime import LIBRARY_DIR

_NAMES = {
    0x80004001: "E_NOTIMPL", 0x80004002: "E_NOINTERFACE", 0x80004003: "E_POINTER",
    0x80004005: "E_FAIL", 0x8000FFFF: "E_UNEXPECTED", 0x8007000E: "E_OUTOFMEMORY",
    0x80070057: "E_INVALIDARG", 0x80040110: "CLASS_E_NOAGGREGATION",
    0x80040111: "CLASS_E_CLASSNOTAVAILABLE", 0x80040150: "REGDB_E_READREGDB",
    0x80040154: "REGDB_E_CLASSNOTREG", 0x800401F3: "CO_E_CLASSSTRING",
    0x8007007E: "module not found", 0x8007007F: "entry point not found",
    0x800700C1: "not a loadable library",
    0x80020001: "DISP_E_UNKNOWNINTERFACE", 0x80020003: "DISP_E_MEMBERNOTFOUND",
    0x80020004: "DISP_E_PARAMNOTFOUND", 0x80020005: "DISP_E_TYPEMISMATCH",
    0x80020006: "DISP_E_UNKNOWNNAME", 0x80020007: "DISP_E_NONAMEDARGS",
    0x80020008: "DISP_E_BADVARTYPE", 0x80020009: "DISP_E_EXCEPTION",
    0x8002000A: "DISP_E_OVERFLOW", 0x8002000B: "DISP_E_BADINDEX",
    0x8002000E: "DISP_E_BADPARAMCOUNT", 0x8002000F: "DISP_E_PARAMNOTOPTIONAL",
}

DISP_E_MEMBERNOTFOUND = 0x80020003
DISP_E_PARAMNOTFOUND = 0x80020004
DISP_E_TYPEMISMATCH = 0x80020005
DISP_E_UNKNOWNNAME = 0x80020006
DISP_E_OVERFLOW = 0x8002000A
DISP_E_BADPARAMCOUNT = 0x8002000E
DISP_E_PARAMNOTOPTIONAL = 0x8002000F
REGDB_E_READREGDB = 0x80040150
REGDB_E_CLASSNOTREG = 0x80040154
CO_E_CLASSSTRING = 0x800401F3

# Refusals that name the argument at fault.
ARGUMENT_ERRORS = (DISP_E_PARAMNOTFOUND, DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW,
                   DISP_E_PARAMNOTOPTIONAL)
# A class that cannot be made: not registered, or its library does not load.
_CLASS_ERRORS = (REGDB_E_READREGDB, REGDB_E_CLASSNOTREG, CO_E_CLASSSTRING, 0x8007007E, 0x8007007F,
                 0x800700C1)


def _last_error_type():
    # Made at first use: collections costs a script's start-up a millisecond.
    global _LastError
    if _LastError is None:
        from collections import namedtuple
        _LastError = namedtuple("LastError", "code text detail", module=__name__)
        _LastError.__doc__ = """The calling thread's last failure: the code (Windows numbering, or the
HRESULT of a failed creation), its text, and the platform's detail ("" when it recorded none)."""
    return _LastError


_LastError = None


def __getattr__(name):
    if name == "LastError":
        return _last_error_type()
    raise AttributeError("module %r has no attribute %r" % (__name__, name))


def last_error():
    """Why the last member that failed did so, e.g. after OpenPort returned False:
    LastError(code=2, text='The system cannot find the file specified.', detail='/dev/ttyUSB0:
    no such device (COM1 is mapped to it in ports.ini)')."""
    code, detail = _platform.last_error()
    return _last_error_type()(code, _platform.message_text(code) or _NAMES.get(code, ""), detail)


def _class_error_detail(hresult):
    """The runtime's detail of a failed creation, with the server to register when the
    package knows it (zendrik.so beside the runtime)."""
    code = hresult & 0xFFFFFFFF
    expected = code & 0xFFFF if code & 0xFFFF0000 == 0x80070000 else code
    error = last_error()
    if error.code != expected or not error.detail:
        return ""
    detail = error.detail
    server = os.path.join(LIBRARY_DIR, "zendrik.so")
    if detail.endswith("zendrik-regsvr") and os.path.exists(server):
        detail += " " + server
    return detail


def _kind_of(hresult):
    code = hresult & 0xFFFFFFFF
    if code in (DISP_E_TYPEMISMATCH, DISP_E_BADPARAMCOUNT, DISP_E_PARAMNOTOPTIONAL, DISP_E_PARAMNOTFOUND):
        return AutomationTypeError
    if code == DISP_E_OVERFLOW:
        return AutomationOverflowError
    if code in _CLASS_ERRORS:
        return AutomationOSError
    return AutomationError


def _message(hresult, what, arg_index, description, detail):
    code = hresult & 0xFFFFFFFF
    text = "0x%08X" % code
    name = _NAMES.get(code)
    if name:
        text += " " + name
    row = member_row(what)
    expected = row.parameters if row else None
    if code == DISP_E_BADPARAMCOUNT and expected is not None:
        text = "takes %d argument%s (%s): %s" % (len(expected), "" if len(expected) == 1 else "s",
                                                ", ".join(kind for _, kind in expected) or "none", text)
    elif arg_index is not None:
        # Positions as Python users count them.
        position = "argument %d" % (arg_index + 1)
        if expected and arg_index < len(expected):
            reason = "is out of range for" if code == DISP_E_OVERFLOW else "does not convert to"
            position += " %s a %s" % (reason, expected[arg_index][1])
        text = "%s: %s" % (position, text)
    if what:
        text = "%s: %s" % (what, text)
    if description:
        text += ": " + description
    if detail:
        text += ": " + detail
    return text


class AutomationError(Exception):
    """A refused call or creation.

    hresult: the code as an unsigned 32-bit number (0x80020005 for a type mismatch).
    arg_index: index of the offending argument in the Python call (0 = first), or None; the
    message counts from 1.
    description: the text the object gave with DISP_E_EXCEPTION, or None.
    detail: for a class that could not be created, the platform's reason ("" otherwise).

    Refusals that Python has its own exceptions for are those too: a wrong argument type or
    count is also a TypeError (AutomationTypeError), a value out of range an OverflowError
    (AutomationOverflowError), a class that is not registered or whose library does not load
    an OSError (AutomationOSError). An unknown member raises AttributeError.
    """

    def __new__(cls, hresult, what="", arg_index=None, description=None):
        kind = _kind_of(hresult) if cls is AutomationError else cls
        detail = _class_error_detail(hresult) if issubclass(kind, AutomationOSError) else ""
        text = _message(hresult, what, arg_index, description, detail)
        # OSError keeps its message only when it comes through its own constructor.
        builtin = OSError if issubclass(kind, OSError) else Exception
        error = builtin.__new__(kind, text)
        error.detail = detail
        return error

    def __init__(self, hresult, what="", arg_index=None, description=None):
        self.hresult = hresult & 0xFFFFFFFF
        self.arg_index = arg_index
        self.description = description
        super().__init__(str(self.args[0]) if self.args else "")


class AutomationTypeError(AutomationError, TypeError):
    """A wrong argument type or number of arguments."""


class AutomationOverflowError(AutomationError, OverflowError):
    """An argument outside the range of the member's parameter."""


class AutomationOSError(AutomationError, OSError):
    """A class that is not registered, or whose library cannot be loaded."""
