"""The X11 tests' own X server: Xvfb on a free display (-displayfd), kept across client
disconnects (-noreset), with openbox when ZENDRIK_X11_WM=openbox, torn down at exit. Real input
goes through xdotool (XTEST); finding, placing, closing and photographing windows through the
test tool. Imported before server_support, so the library finds DISPLAY."""

import atexit
import ctypes
import os
import signal
import select
import subprocess
import time

TOOL = os.environ["ZENDRIK_X11_TOOL"]
WM = os.environ.get("ZENDRIK_X11_WM", "none")
ARTIFACTS = os.environ["ZENDRIK_ARTIFACTS"]
os.makedirs(ARTIFACTS, exist_ok=True)


def _end_with_parent():
    # A test killed at its time-out runs no atexit: the server and its window manager go with it.
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


class XServer:
    def __init__(self, wm="none", dpi=None, size="1024x768"):
        read, write = os.pipe()
        extra = ["-dpi", str(dpi)] if dpi else []
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-noreset", "-nolisten", "tcp", "-screen", "0", size + "x24", *extra],
            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=_end_with_parent)
        os.close(write)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read], [], [], left)[0]:
                self.process.kill()
                raise RuntimeError("Xvfb did not say its display")
            chunk = os.read(read, 16)
            if not chunk:
                raise RuntimeError("Xvfb ended at start")
            number += chunk
        os.close(read)
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        self.wm = None
        if dpi:
            # As a desktop set to a scale writes it: clients read Xft.dpi from the resource database.
            self.tool("resources", "Xft.dpi:\t%d\n" % dpi)
        if wm == "openbox":
            self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, preexec_fn=_end_with_parent)
            # Windows mapped while openbox starts may stay unmapped: start clients once it is up.
            self.tool("wait-wm")

    def tool(self, *args, check=True):
        result = subprocess.run([TOOL, *args], env=self.env, stdout=subprocess.PIPE, text=True)
        if check and result.returncode != 0:
            raise AssertionError("x11-test-tool %s failed: %s" % (" ".join(args), result.stdout))
        return result

    def xdotool(self, *args):
        return subprocess.Popen(["xdotool", *args], env=self.env)

    def stop(self):
        for process in (self.wm, self.process):
            if process and process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


class ExistingServer(XServer):
    """A server that another process started (a child script of a test)."""

    def __init__(self, display):
        self.process = self.wm = None
        self.display = display
        self.env = dict(os.environ, DISPLAY=display)


if os.environ.get("ZENDRIK_X11_REUSE_DISPLAY"):
    SERVER = ExistingServer(os.environ["ZENDRIK_X11_REUSE_DISPLAY"])
else:
    SERVER = XServer(WM)
    atexit.register(SERVER.stop)
os.environ["DISPLAY"] = SERVER.display
os.environ["ZENDRIK_SERVER_TEST_DESKTOP"] = "x11"


def wait_until(condition, pump=lambda: time.sleep(0.01), timeout=20.0):
    """Pumps until `condition` holds; its last value, or None at the time-out."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        pump()
    return None


def run(process, pump):
    """Pumps the library's thread while a tool acts, so the window answers as it would."""
    while process.poll() is None:
        pump()
    return process.returncode


def find_x_window(title, pump=lambda: time.sleep(0.01), server=None):
    server = server or SERVER

    def look():
        result = server.tool("find", title, check=False)
        return result.stdout.split()[0] if result.returncode == 0 else None
    return wait_until(look, pump)


class Placement:
    """Where a window's controls are inside its X window: the window's own rectangle (the
    library's screen coordinates, as the inspector lists it) against the X window's size,
    which is that rectangle without the frame and caption that the window manager draws."""

    def __init__(self, xid, rect, server=None):
        server = server or SERVER
        x, y, width, height = map(int, server.tool("geometry", xid).stdout.split())
        left, top, right, bottom = rect
        self.frame = ((right - left) - width) // 2
        self.top = (bottom - top) - height - self.frame
        self.origin = (left + self.frame, top + self.top)
        self.size = (width, height)

    def centre_of(self, rect):
        left, top, right, bottom = rect
        return ((left + right) // 2 - self.origin[0], (top + bottom) // 2 - self.origin[1])


def click(xid, point, pump, repeat=1, server=None):
    server = server or SERVER
    x, y = point
    args = ["mousemove", "--sync", "--window", xid, str(x), str(y), "click"]
    if repeat > 1:
        args += ["--repeat", str(repeat), "--delay", "80"]
    run(server.xdotool(*args, "1"), pump)


def key(name, pump, server=None):
    server = server or SERVER
    run(server.xdotool("key", name), pump)


def shot(xid, name, server=None):
    server = server or SERVER
    path = os.path.join(ARTIFACTS, name + ".png")
    server.tool("shot", xid, path)
    if server.wm:
        # As it looks on the screen, with the window manager's frame.
        server.tool("framed", xid, os.path.join(ARTIFACTS, name + "_framed.png"))
    return path


def framed_shot(xid, name, server=None):
    server = server or SERVER
    path = os.path.join(ARTIFACTS, name + ".png")
    server.tool("framed", xid, path)
    return path


def count_colour(path, colour):
    return int(SERVER.tool("count", path, "%06X" % colour).stdout)
