"""Shared set-up of the end-to-end tests: a private configuration home per session with
zendrik.so registered, virtual instruments on COM ports, example scripts as child processes on
the headless desktop, and the window inspector to look at and click their windows."""

import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import inspector_listing

SOURCE = os.environ["ZENDRIK_SOURCE_TREE"]
BUILD = os.environ["ZENDRIK_BUILD_TREE"]
EXAMPLES = os.path.join(SOURCE, "examples")
PYTHON = sys.executable  # the interpreter CTest runs these tests with (ZENDRIK_TEST_PYTHON)
ARTIFACTS = os.environ.get("ZENDRIK_ARTIFACTS") or os.path.join(BUILD, "artifacts")
INSPECT = os.path.join(BUILD, "bin", "zendrik-inspect")

READING = re.compile(r"^[+-]\d\.\d{4}$")
IDN = "Orvella Instruments,VD-1,0001,1.0"


class Layout:
    """Where a tree keeps the programs, the library and the Python package."""

    def __init__(self, bin_dir, library_dir, python_dir, examples_dir):
        self.bin, self.lib, self.python, self.examples = bin_dir, library_dir, python_dir, examples_dir

    def tool(self, name):
        return os.path.join(self.bin, name)

    @property
    def module(self):
        return os.path.join(self.lib, "zendrik.so")


BUILD_LAYOUT = Layout(os.path.join(BUILD, "bin"), os.path.join(BUILD, "lib"),
                      os.path.join(BUILD, "lib", "python"), EXAMPLES)


class Device:
    """zendrik-vdevice mapped to a COM port of the session. A replay (replay=FILE) keeps its
    standard error for the test to read after stop()."""

    def __init__(self, session, com, mode="instrument", replay=None):
        options = ["--replay", replay] if replay else ["--mode", mode]
        self.process = subprocess.Popen([session.layout.tool("zendrik-vdevice"), "--map", com, *options],
                                        env=session.env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE if replay else None, text=True)
        ready = select.select([self.process.stdout], [], [], 20)[0]
        self.path = self.process.stdout.readline().strip() if ready else ""
        if not self.path:
            self.stop()
            raise AssertionError("zendrik-vdevice printed no device path")

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        code = self.process.wait(20)
        self.process.stdout.close()
        return code


class Session:
    """A configuration home of its own (removed at close), the headless desktop with an
    inspector socket, and zendrik.so registered unless asked otherwise."""

    def __init__(self, layout=BUILD_LAYOUT, register=True, desktop="headless"):
        self.layout = layout
        self.home = tempfile.mkdtemp(prefix="zendrik-e2e-")
        self.socket = os.path.join(self.home, "inspect.sock")
        self.env = dict(os.environ, XDG_CONFIG_HOME=self.home, ZENDRIK_DESKTOP=desktop,
                        ZENDRIK_INSPECT=self.socket, PYTHONPATH=layout.python, LANG="C", LC_ALL="C")
        self.env.pop("ZENDRIK_PORT", None)
        self.devices = []
        os.makedirs(self.config(), mode=0o700)
        if register:
            subprocess.run([layout.tool("zendrik-regsvr"), "-s", layout.module], env=self.env, check=True)

    def config(self, name=""):
        return os.path.join(self.home, "zendrik", name)

    def read(self, name):
        try:
            with open(self.config(name)) as file:
                return file.read()
        except FileNotFoundError:
            return None

    def map_port(self, com, device):
        """Maps by hand (the map holds only the [Ports] section, which stays last)."""
        text = self.read("ports.ini") or "[Ports]\n"
        with open(self.config("ports.ini"), "w") as ports:
            ports.write(text + "%s=%s\n" % (com, device))

    def device(self, com, mode="instrument"):
        device = Device(self, com, mode)
        self.devices.append(device)
        return device

    def start(self, script, *args, **env):
        return subprocess.Popen([PYTHON, os.path.join(self.layout.examples, script), *args],
                                env=dict(self.env, **env), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)

    def run(self, script, *args, timeout=60, **env):
        process = self.start(script, *args, **env)
        out, err = process.communicate(timeout=timeout)
        return process.returncode, out, err

    def close(self):
        for device in self.devices:
            device.stop()
        shutil.rmtree(self.home, ignore_errors=True)


class SessionTest(unittest.TestCase):
    """A test with a fresh session; `session_options` go to Session."""

    session_options = {}

    def setUp(self):
        self.session = Session(**self.session_options)
        self.addCleanup(self.session.close)


# ---- Windows of a running example, through the inspector tool. The example answers only
# while it pumps messages (ControlToWindows, a modal loop).

def windows(socket):
    """The listed top-level windows (inspector_listing's elements), or None without an answer."""
    tool = subprocess.run([INSPECT, socket, "list"], capture_output=True, text=True)
    if tool.returncode != 0:
        return None
    return inspector_listing.parse_list(tool.stdout)


def wait_for_window(socket, caption, process, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and process.poll() is None:
        window = inspector_listing.find(windows(socket) or [], caption)
        if window:
            return window
        time.sleep(0.05)
    raise AssertionError("no window %r came up" % caption)


def click(socket, hwnd):
    subprocess.run([INSPECT, socket, "click", hwnd], check=True)


def picture(socket, hwnd, name):
    os.makedirs(ARTIFACTS, exist_ok=True)
    subprocess.run([INSPECT, socket, "png", hwnd, os.path.join(ARTIFACTS, name)], check=True)
