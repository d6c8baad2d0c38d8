"""AutomationError: a call that the object or the runtime refused, with its HRESULT."""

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

# Refusals that name the argument at fault.
ARGUMENT_ERRORS = (DISP_E_PARAMNOTFOUND, DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW,
                   DISP_E_PARAMNOTOPTIONAL)


class AutomationError(Exception):
    """A refused call.

    hresult: the code as an unsigned 32-bit number (0x80020005 for a type mismatch).
    arg_index: position of the offending argument in the Python call (0 = first), or None.
    description: the text the object gave with DISP_E_EXCEPTION, or None.
    """

    def __init__(self, hresult, what="", arg_index=None, description=None):
        self.hresult = hresult & 0xFFFFFFFF
        self.arg_index = arg_index
        self.description = description
        text = "0x%08X" % self.hresult
        name = _NAMES.get(self.hresult)
        if name:
            text += " " + name
        if what:
            text = "%s: %s" % (what, text)
        if arg_index is not None:
            text += " (argument %d)" % arg_index
        if description:
            text += ": " + description
        super().__init__(text)
