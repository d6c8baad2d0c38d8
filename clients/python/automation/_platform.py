"""The platform libraries' C entry points beside the client runtime, through the extension:
the last error with its detail and text and the profile functions (libzbase, the copy the
servers use), and the device map and scan of libzcomm (loaded when first asked for)."""

from . import _native

ANSI = "cp1252"  # the platform's fixed ANSI code page


def last_error():
    """(code, detail) of the calling thread's last failure."""
    code, detail = _native.last_error()
    return code, detail.decode(ANSI)


def message_text(code):
    """The platform's English text of a last-error code; "" when it has none. Leaves the
    last error (and its detail) as it was."""
    return _native.error_text(code).decode(ANSI)


def GetPrivateProfileIntA(section, key, default, file):
    return _native.profile_int(section, key, default, file)


def WritePrivateProfileStringA(section, key, value, file):
    return _native.write_profile_string(section, key, value, file)


def port_map_entry(number):
    return _native.port_map_entry(number).decode(ANSI)


def port_device_path(number):
    return _native.port_device_path(number).decode(ANSI)


def set_port_map_entry(number, device):
    return _native.set_port_map_entry(number, device)


def serial_inventory():
    return _native.serial_inventory().decode(ANSI)
