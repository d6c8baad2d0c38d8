"""The client runtime (libzautomation.so.1) through the package's extension, and the codes of
the component ABI that the package speaks of."""

import os

# The package sits in <libdir>/python/automation, both in the build tree (build/lib) and in
# an installation (<prefix>/lib/zendrik), so the runtime is two folders up; a wheel carries
# the libraries in the package's own "libs" folder.
_PACKAGE_DIR = os.path.dirname(os.path.realpath(__file__))
_WHEEL_LIBRARIES = os.path.join(_PACKAGE_DIR, "libs")
if os.path.isdir(_WHEEL_LIBRARIES):
    LIBRARY_DIR = _WHEEL_LIBRARIES
else:
    LIBRARY_DIR = os.path.dirname(os.path.dirname(_PACKAGE_DIR))
# By its soname, as the extension's dynamic linker loads it: the unversioned name is a
# development link, and a later major version is another library.
LIBRARY_PATH = os.path.join(LIBRARY_DIR, "libzautomation.so.1")

try:
    from . import _native  # loads the runtime through its run path
except ImportError as error:
    raise ImportError("automation: the extension or the client runtime beside it did not load (%s); expected "
                      "the runtime in %s" % (error, LIBRARY_DIR)) from None

VT_EMPTY, VT_NULL, VT_I2, VT_I4, VT_R4, VT_R8, VT_CY, VT_DATE = 0, 1, 2, 3, 4, 5, 6, 7
VT_BSTR, VT_DISPATCH, VT_ERROR, VT_BOOL, VT_VARIANT, VT_UNKNOWN = 8, 9, 10, 11, 12, 13
VT_I1, VT_UI1, VT_UI2, VT_UI4, VT_I8, VT_UI8, VT_INT, VT_UINT = 16, 17, 18, 19, 20, 21, 22, 23
VT_ARRAY, VT_BYREF = 0x2000, 0x4000

DISPATCH_METHOD = 0x1
DISPATCH_PROPERTYGET = 0x2
DISPATCH_PROPERTYPUT = 0x4

CoFreeUnusedLibraries = _native.free_unused_libraries
