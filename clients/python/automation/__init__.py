"""Late-bound automation client for Zendrik's in-process servers.

    import automation
    port = automation.Dispatch("V24Auto.Auto")
    if port.OpenPort():
        port.SendStrCrLf("ATZ")
    port.close()

The package loads the client runtime (libzautomation.so) from two folders above itself, so it
works in place in the build tree (build/lib/python) and in an installation
(<prefix>/lib/zendrik/python) without any path set by hand.
"""

from ._dispatch import Dispatch, clsid_from_progid as CLSIDFromProgID
from ._errors import AutomationError

__all__ = ["AutomationError", "CLSIDFromProgID", "Dispatch"]
