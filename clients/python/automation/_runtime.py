"""The client runtime library (libzautomation.so) and the component ABI as ctypes sees it."""

import ctypes
import os
from ctypes import (POINTER, CFUNCTYPE, Structure, Union, byref, c_double, c_float, c_int8,
                    c_int16, c_int32, c_int64, c_uint8, c_uint16, c_uint32, c_uint64, c_void_p)

# The package sits in <libdir>/python/automation, both in the build tree (build/lib) and in
# an installation (<prefix>/lib/zendrik), so the runtime is two folders up.
_PACKAGE_DIR = os.path.dirname(os.path.realpath(__file__))
LIBRARY_DIR = os.path.dirname(os.path.dirname(_PACKAGE_DIR))
LIBRARY_PATH = os.path.join(LIBRARY_DIR, "libzautomation.so")

if not os.path.exists(LIBRARY_PATH):
    raise ImportError("automation: client runtime not found at %s" % LIBRARY_PATH)
lib = ctypes.CDLL(LIBRARY_PATH)

HRESULT = c_int32
DISPID = c_int32

VT_EMPTY, VT_NULL, VT_I2, VT_I4, VT_R4, VT_R8, VT_CY, VT_DATE = 0, 1, 2, 3, 4, 5, 6, 7
VT_BSTR, VT_DISPATCH, VT_ERROR, VT_BOOL, VT_VARIANT, VT_UNKNOWN = 8, 9, 10, 11, 12, 13
VT_I1, VT_UI1, VT_UI2, VT_UI4, VT_I8, VT_UI8, VT_INT, VT_UINT = 16, 17, 18, 19, 20, 21, 22, 23
VT_ARRAY, VT_BYREF = 0x2000, 0x4000

DISPATCH_METHOD = 0x1
DISPATCH_PROPERTYGET = 0x2
DISPATCH_PROPERTYPUT = 0x4
DISPID_PROPERTYPUT = -3
LOCALE_USER_DEFAULT = 0x0400
CLSCTX_INPROC_SERVER = 0x1


class GUID(Structure):
    _fields_ = [("Data1", c_uint32), ("Data2", c_uint16), ("Data3", c_uint16),
                ("Data4", c_uint8 * 8)]


class _VariantValue(Union):
    _fields_ = [("llVal", c_int64), ("lVal", c_int32), ("bVal", c_uint8), ("iVal", c_int16),
                ("fltVal", c_float), ("dblVal", c_double), ("boolVal", c_int16),
                ("scode", c_int32), ("bstrVal", c_void_p), ("punkVal", c_void_p),
                ("byref", c_void_p), ("cVal", c_int8), ("uiVal", c_uint16),
                ("ulVal", c_uint32), ("ullVal", c_uint64), ("record", c_void_p * 2)]


class VARIANT(Structure):
    _fields_ = [("vt", c_uint16), ("wReserved1", c_uint16), ("wReserved2", c_uint16),
                ("wReserved3", c_uint16), ("value", _VariantValue)]


class DISPPARAMS(Structure):
    _fields_ = [("rgvarg", POINTER(VARIANT)), ("rgdispidNamedArgs", POINTER(DISPID)),
                ("cArgs", c_uint32), ("cNamedArgs", c_uint32)]


class EXCEPINFO(Structure):
    _fields_ = [("wCode", c_uint16), ("wReserved", c_uint16), ("bstrSource", c_void_p),
                ("bstrDescription", c_void_p), ("bstrHelpFile", c_void_p),
                ("dwHelpContext", c_uint32), ("pvReserved", c_void_p),
                ("pfnDeferredFillIn", c_void_p), ("scode", c_int32)]


# Kind of a text argument or result inside a DISPATCHFRAME (not a variant's kind).
VT_LPWSTR = 31
DISPATCHFRAME_ARGUMENTS = 8


class DISPATCHFRAME(Structure):
    """The buffers of one DispatchCall, made once per object."""
    _fields_ = [("result", VARIANT), ("exception", EXCEPINFO), ("argumentError", c_uint32),
                ("textCapacity", c_uint32), ("text", c_void_p),
                ("arguments", VARIANT * DISPATCHFRAME_ARGUMENTS)]


assert ctypes.sizeof(VARIANT) == 24 and ctypes.sizeof(DISPPARAMS) == 24
assert ctypes.sizeof(EXCEPINFO) == 64
assert DISPATCHFRAME.arguments.offset == 104


def guid(text):
    """A GUID from its "{8-4-4-4-12}" text (no registry lookup)."""
    digits = text.strip("{}").replace("-", "")
    raw = bytes.fromhex(digits)
    value = GUID(int.from_bytes(raw[0:4], "big"), int.from_bytes(raw[4:6], "big"),
                 int.from_bytes(raw[6:8], "big"))
    value.Data4[:] = list(raw[8:16])
    return value


IID_NULL = guid("{00000000-0000-0000-0000-000000000000}")
IID_IUnknown = guid("{00000000-0000-0000-C000-000000000046}")
IID_IDispatch = guid("{00020400-0000-0000-C000-000000000046}")


def _declare(name, restype, *argtypes):
    function = getattr(lib, name)
    function.restype = restype
    function.argtypes = list(argtypes)
    return function


SysAllocStringLen = _declare("SysAllocStringLen", c_void_p, c_void_p, c_uint32)
SysStringLen = _declare("SysStringLen", c_uint32, c_void_p)
SysFreeString = _declare("SysFreeString", None, c_void_p)
VariantInit = _declare("VariantInit", None, POINTER(VARIANT))
# A member without arguments in one foreign call: object, member id, result and exception
# addresses (the fast path of a polling loop).
DispatchCallWithoutArguments = _declare("DispatchCallWithoutArguments", HRESULT, c_void_p, DISPID,
                                        c_void_p, c_void_p)
# Any call with arguments, and property reads and writes, in one foreign call: object, member
# id, flags, argument count, the UTF-16 of the text arguments (bytes or None), the frame.
DispatchCall = _declare("DispatchCall", HRESULT, c_void_p, DISPID, c_uint16, c_uint32, ctypes.c_char_p,
                        c_void_p)
VariantClear = _declare("VariantClear", HRESULT, POINTER(VARIANT))
# Bytes cross as VT_ARRAY | VT_UI1: a SAFEARRAY with its data pointer at 16 and its element
# count at 24, as on x86-64.
SafeArrayCreateVector = _declare("SafeArrayCreateVector", c_void_p, c_uint16, ctypes.c_int32, c_uint32)
SafeArrayDestroy = _declare("SafeArrayDestroy", HRESULT, c_void_p)
VariantCopyInd = _declare("VariantCopyInd", HRESULT, POINTER(VARIANT), POINTER(VARIANT))
CLSIDFromProgID = _declare("CLSIDFromProgID", HRESULT, c_void_p, POINTER(GUID))
CLSIDFromString = _declare("CLSIDFromString", HRESULT, c_void_p, POINTER(GUID))
StringFromGUID2 = _declare("StringFromGUID2", ctypes.c_int, POINTER(GUID), c_void_p, ctypes.c_int)
CoCreateInstance = _declare("CoCreateInstance", HRESULT, POINTER(GUID), c_void_p, c_uint32,
                            POINTER(GUID), POINTER(c_void_p))
CoFreeUnusedLibraries = _declare("CoFreeUnusedLibraries", None)


def byte_array(data):
    """A new SAFEARRAY of VT_UI1 holding `data` (bytes-like); the caller destroys it."""
    data = bytes(data)
    array = SafeArrayCreateVector(VT_UI1, 0, len(data))
    if not array:
        raise MemoryError("automation: no memory for %d bytes" % len(data))
    if data:
        ctypes.memmove(c_void_p.from_address(array + 16).value, data, len(data))
    return array


def array_bytes(array):
    """The bytes of a SAFEARRAY of VT_UI1 (b"" for a null one)."""
    if not array:
        return b""
    count = c_uint32.from_address(array + 24).value
    return ctypes.string_at(c_void_p.from_address(array + 16).value, count) if count else b""


def wide(text):
    """NUL-terminated UTF-16 (not the platform's 4-byte wchar_t) that lives as long as the result."""
    units = text.encode("utf-16-le", "surrogatepass")
    buffer = ctypes.create_string_buffer(units + b"\0\0", len(units) + 2)
    return buffer


def bstr(text):
    units = text.encode("utf-16-le", "surrogatepass")
    value = SysAllocStringLen(units, len(units) // 2)
    if not value:
        raise MemoryError("automation: cannot allocate a string")
    return value


def bstr_text(value):
    if not value:
        return ""
    return ctypes.string_at(value, SysStringLen(value) * 2).decode("utf-16-le", "surrogatepass")


# Interface methods by vtable slot.
_QUERY_INTERFACE = (0, HRESULT, POINTER(GUID), POINTER(c_void_p))
_ADD_REF = (1, c_uint32)
_RELEASE = (2, c_uint32)
_GET_IDS_OF_NAMES = (5, HRESULT, POINTER(GUID), POINTER(c_void_p), c_uint32, c_uint32, POINTER(DISPID))
_INVOKE = (6, HRESULT, DISPID, POINTER(GUID), c_uint32, c_uint16, POINTER(DISPPARAMS),
           POINTER(VARIANT), POINTER(EXCEPINFO), POINTER(c_uint32))

_prototypes: dict = {}


def call(interface, method, *args):
    """Calls vtable slot `method` of the interface pointer with the object as first argument."""
    slot, restype, *argtypes = method
    prototype = _prototypes.get(method)
    if prototype is None:
        prototype = _prototypes[method] = CFUNCTYPE(restype, c_void_p, *argtypes)
    vtable = ctypes.cast(interface, POINTER(POINTER(c_void_p))).contents
    return prototype(vtable[slot])(interface, *args)


def add_ref(interface):
    return call(interface, _ADD_REF)


def release(interface):
    return call(interface, _RELEASE)


def query_interface(interface, iid):
    out = c_void_p()
    hr = call(interface, _QUERY_INTERFACE, byref(iid), byref(out))
    return hr, out.value


def get_id_of_name(interface, name):
    text = wide(name)
    names = (c_void_p * 1)(ctypes.addressof(text))
    dispid = DISPID(-1)
    hr = call(interface, _GET_IDS_OF_NAMES, byref(IID_NULL), names, 1, LOCALE_USER_DEFAULT,
              byref(dispid))
    return hr, dispid.value


def invoke(interface, dispid, flags, params, result, excepinfo, arg_err):
    return call(interface, _INVOKE, dispid, byref(IID_NULL), LOCALE_USER_DEFAULT, flags,
                byref(params), result, byref(excepinfo), byref(arg_err))
