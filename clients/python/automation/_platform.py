"""The platform libraries' C entry points beside the client runtime: the last error with its
detail and text, the profile functions, and (loaded when first asked for) the device map and
scan. They sit in the same folder as the runtime, which has already loaded libzbase.so, so
this is the same copy the servers use."""

import ctypes
import os
from ctypes import c_char_p, c_int, c_int32, c_uint32

from ._runtime import LIBRARY_DIR

ANSI = "cp1252"  # the platform's fixed ANSI code page


def _declare(library, name, restype, *argtypes):
    function = getattr(library, name)
    function.restype = restype
    function.argtypes = list(argtypes)
    return function


base = ctypes.CDLL(os.path.join(LIBRARY_DIR, "libzbase.so.1"))
GetLastError = _declare(base, "GetLastError", c_uint32)
last_error_detail = _declare(base, "zendrik_last_error_detail", c_uint32, c_char_p, c_uint32)
error_text = _declare(base, "zendrik_error_text", c_uint32, c_uint32, c_char_p, c_uint32)
GetPrivateProfileIntA = _declare(base, "GetPrivateProfileIntA", c_uint32, c_char_p, c_char_p, c_int32, c_char_p)
WritePrivateProfileStringA = _declare(base, "WritePrivateProfileStringA", c_int32, c_char_p, c_char_p, c_char_p,
                                      c_char_p)


def text(function, *args):
    """The text a `(..., buffer, size)` entry point returns, asking again when it was cut."""
    size = 256
    while True:
        buffer = ctypes.create_string_buffer(size)
        length = function(*args, buffer, size)
        if length < size:
            return buffer.value.decode(ANSI)
        size = length + 1


def message_text(code):
    """The platform's English text of a last-error code; "" when it has none. Leaves the
    last error (and its detail) as it was."""
    return text(error_text, code)


_comm = None


def comm():
    global _comm
    if _comm is None:
        library = ctypes.CDLL(os.path.join(LIBRARY_DIR, "libzcomm.so"))
        _declare(library, "zendrik_port_map_entry", c_uint32, c_int, c_char_p, c_uint32)
        _declare(library, "zendrik_port_device_path", c_uint32, c_int, c_char_p, c_uint32)
        _declare(library, "zendrik_set_port_map_entry", c_int32, c_int, c_char_p)
        _declare(library, "zendrik_serial_inventory", c_uint32, c_char_p, c_uint32)
        _comm = library
    return _comm
