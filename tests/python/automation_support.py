"""Shared set-up of the Python client tests: a private configuration home, the test server
registered through the register tool, and a way to ask whether a library is loaded."""

import ctypes
import os
import subprocess
import sys
import tempfile

TEST_SERVER = os.environ["ZENDRIK_TEST_SERVER"]
REGSVR = os.environ["ZENDRIK_REGSVR"]
LIBRARY_DIR = os.environ["ZENDRIK_LIBRARY_DIR"]
PROGID = "ZendrikTest.Object"
CLSID = "{5A8D0B1E-3C47-4F2A-9E61-0D7B2C4A8F10}"

_home = tempfile.TemporaryDirectory(prefix="zendrik-python-")
os.environ["XDG_CONFIG_HOME"] = _home.name


def register_test_server():
    subprocess.run([REGSVR, "-s", TEST_SERVER], check=True)


def run_python(code, **env):
    """Runs code in a fresh interpreter of the same kind, with this environment plus env."""
    environment = dict(os.environ, **env)
    return subprocess.run([sys.executable, "-c", code], env=environment, capture_output=True,
                          text=True, timeout=60)


_RTLD_NOW = 0x2
_RTLD_NOLOAD = 0x4
_libc = ctypes.CDLL(None)
_libc.dlopen.restype = ctypes.c_void_p
_libc.dlopen.argtypes = [ctypes.c_char_p, ctypes.c_int]
_libc.dlclose.argtypes = [ctypes.c_void_p]


def is_loaded(path):
    handle = _libc.dlopen(path.encode(), _RTLD_NOW | _RTLD_NOLOAD)
    if handle:
        _libc.dlclose(handle)
    return bool(handle)
