"""Late-bound automation client for Zendrik's in-process servers.

    import automation
    automation.ports.map("COM1", "/dev/ttyUSB0")
    automation.profile.write("COM1", 115200)
    port = automation.Dispatch("V24Auto.Auto")
    if port.OpenPort():
        port.SendStrCrLf("ATZ")
    else:
        print(automation.last_error())   # code, text and the platform's reason
    port.close()
    port = automation.create_from_library("V24Auto.Auto")   # the package's own server, no registry

The package loads the client runtime (libzautomation.so.1) from two folders above itself, so it
works in place in the build tree (build/lib/python) and in an installation
(<prefix>/lib/zendrik/python) without any path set by hand. ZENDRIK_TRACE=1 (or a file name)
traces what the libraries do.
"""

from . import _errors
from ._dispatch import SERVER, Dispatch, clsid_from_progid as CLSIDFromProgID, create_from_library
from ._errors import AutomationError, AutomationOSError, AutomationOverflowError, AutomationTypeError, last_error

__all__ = ["AutomationError", "AutomationOSError", "AutomationOverflowError", "AutomationTypeError",
           "CLSIDFromProgID", "Dispatch", "LastError", "SERVER", "create_from_library", "last_error", "ports",
           "profile"]


def __getattr__(name):
    # The helpers and LastError's type are made when first used: a script that only opens a
    # port does not pay for them.
    if name in ("ports", "profile"):
        import importlib
        return importlib.import_module("." + name, __name__)
    if name == "LastError":
        return _errors.LastError
    raise AttributeError("module %r has no attribute %r" % (__name__, name))
