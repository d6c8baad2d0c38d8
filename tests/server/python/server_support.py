"""Shared set-up of the server's end-to-end tests: a private configuration home, the headless
desktop with the window inspector on a private socket, zendrik.so registered through the
register tool, COM2 mapped to a pseudo-terminal, and helpers to look at and click the
library's windows."""

import fcntl
import os
import select
import struct
import subprocess
import tempfile
import termios
import threading
import time
import tty

import inspector_listing

MODULE = os.environ["ZENDRIK_MODULE"]
REGSVR = os.environ["ZENDRIK_REGSVR"]
INSPECT = os.environ["ZENDRIK_INSPECT_TOOL"]

# Before the platform libraries load: they read these once per process.
_home = tempfile.TemporaryDirectory(prefix="zendrik-server-")
os.environ["XDG_CONFIG_HOME"] = _home.name
# The X11 tests ask for the display (ZENDRIK_SERVER_TEST_DESKTOP=x11); all others draw in memory.
os.environ["ZENDRIK_DESKTOP"] = os.environ.get("ZENDRIK_SERVER_TEST_DESKTOP", "headless")
SOCKET = os.path.join(_home.name, "inspect.sock")
os.environ["ZENDRIK_INSPECT"] = SOCKET
os.environ["LANG"] = os.environ["LC_ALL"] = "C"  # the parameter dialog in English

CONFIG = os.path.join(_home.name, "zendrik")
os.makedirs(CONFIG, mode=0o700, exist_ok=True)
subprocess.run([REGSVR, "-s", MODULE], check=True)

import automation  # noqa: E402  (after the environment is set)


class Line:
    """A pseudo-terminal: the device side is the library's port `com` (the only one mapped;
    None maps nothing), the controller side is the test's end of the cable."""

    def __init__(self, com="COM2"):
        self.controller, self.device = os.openpty()
        tty.setraw(self.controller)
        tty.setraw(self.device)
        self.path = os.ttyname(self.device)
        if com:
            with open(os.path.join(CONFIG, "ports.ini"), "w") as ports:
                ports.write("[Ports]\n%s=%s\n" % (com, self.path))

    def close(self):
        os.close(self.controller)
        os.close(self.device)

    def send(self, data):
        view = memoryview(data)
        while view:
            view = view[os.write(self.controller, view):]

    def receive(self, count, timeout=2.0):
        """What the library wrote, waiting until `count` bytes came or the time is up."""
        data = b""
        deadline = time.monotonic() + timeout
        while len(data) < count:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.controller], [], [], left)[0]:
                break
            data += os.read(self.controller, count - len(data))
        return data

    def drain(self, quiet=0.05):
        data = b""
        while select.select([self.controller], [], [], quiet)[0]:
            data += os.read(self.controller, 65536)
        return data

    def queued(self):
        """Bytes waiting in the device side's input queue."""
        return struct.unpack("i", fcntl.ioctl(self.device, termios.FIONREAD, b"\0" * 4))[0]

    def send_queued(self, data, timeout=2.0):
        """Sends and waits until the bytes are in the library's input queue."""
        before = self.queued()
        self.send(data)
        deadline = time.monotonic() + timeout
        while self.queued() < before + len(data) and time.monotonic() < deadline:
            time.sleep(0.001)
        return self.queued()


def in_poll(tid):
    """Whether thread `tid` of this process waits in poll or ppoll now: the point a race test
    waits for before it acts."""
    with open("/proc/self/task/%d/syscall" % tid) as call:
        return call.read().split()[0] in ("7", "271")


SER2NET = "/usr/sbin/ser2net"


def _free_port():
    import socket
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def _listening(port):
    wanted = ("0100007F:%04X" % port, "00000000:%04X" % port)  # loopback, or every address
    with open("/proc/net/tcp") as table:
        next(table)
        return any(line.split()[1] in wanted and line.split()[3] == "0A" for line in table)


class Ser2netRoute:
    """A real ser2net in the foreground serving the device side of a pseudo-terminal on a free
    loopback port (RFC 2217, or raw with raw=True); the controller side is the far end. It runs
    with a lab's settings: a new client replaces the one that holds the port (kickolduser)."""

    def __init__(self, folder, raw=False, chardelay=True):
        self.controller, self.device = os.openpty()
        tty.setraw(self.controller)
        tty.setraw(self.device)
        self.port = _free_port()
        self.raw = raw
        self.config = os.path.join(folder, "ser2net-%d.yaml" % self.port)
        accepter = "tcp" if raw else "telnet(rfc2217),tcp"
        with open(self.config, "w") as out:
            out.write("connection: &route\n  accepter: %s,127.0.0.1,%d\n"
                      "  connector: serialdev,%s,9600n81,local\n" % (accepter, self.port, os.ttyname(self.device)))
            out.write("  options:\n    kickolduser: true\n")
            if not chardelay:
                out.write("    chardelay: false\n")
        self.server = None
        self.start()

    def start(self):
        # A system program: without the sanitizer runtime that an instrumented test preloads.
        environment = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS")}
        self.server = subprocess.Popen([SER2NET, "-n", "-u", "-c", self.config, "-P", self.config + ".pid"],
                                       stderr=subprocess.DEVNULL, env=environment)
        for _ in range(500):  # ready once it listens; a bounded look
            if _listening(self.port):
                return
            time.sleep(0.01)
        raise AssertionError("ser2net does not listen on port %d" % self.port)

    def stop(self):
        if self.server:
            self.server.terminate()
            try:
                self.server.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()
            self.server = None

    def url(self):
        return "%s://127.0.0.1:%d" % ("socket" if self.raw else "rfc2217", self.port)

    send = Line.send  # into the far end of the line

    def map(self, com="COM2"):
        with open(os.path.join(CONFIG, "ports.ini"), "w") as ports:
            ports.write("[Ports]\n%s=%s\n" % (com, self.url()))

    def receive(self, count, timeout=2.0):
        data = b""
        deadline = time.monotonic() + timeout
        while len(data) < count:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.controller], [], [], left)[0]:
                break
            data += os.read(self.controller, count - len(data))
        return data

    def close(self):
        self.stop()
        os.close(self.controller)
        os.close(self.device)


PYSERIAL_RFC2217_SERVER = "/usr/share/doc/python3-serial/examples/rfc2217_server.py"


class LoopRfc2217Server:
    """pyserial's example RFC 2217 server (Debian's python3-serial) on its `loop://` port, on a
    free loopback port: written bytes come back, RTS shows as CTS and DTR as DSR, CD is on. It
    reports a line change within about a second (it looks once a second)."""

    def __init__(self):
        self.port = _free_port()
        environment = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS")}
        self.server = subprocess.Popen(["/usr/bin/python3", PYSERIAL_RFC2217_SERVER, "-p", str(self.port), "loop://"],
                                       stderr=subprocess.DEVNULL, env=environment)
        for _ in range(500):
            if _listening(self.port):
                return
            time.sleep(0.01)
        self.close()
        raise AssertionError("the RFC 2217 example server does not listen on port %d" % self.port)

    def url(self):
        return "rfc2217://127.0.0.1:%d" % self.port

    def close(self):
        self.server.terminate()
        self.server.wait(timeout=5)


def write_profile(name, text):
    with open(os.path.join(CONFIG, name), "w") as profile:
        profile.write(text)


def read_profile(name="zendrik.ini"):
    try:
        with open(os.path.join(CONFIG, name)) as profile:
            return profile.read()
    except FileNotFoundError:
        return None


def remove_profile(name="zendrik.ini"):
    try:
        os.remove(os.path.join(CONFIG, name))
    except FileNotFoundError:
        pass


# ---- Windows, through the inspector tool.

def inspect(pump, *request, quiet=False):
    """Runs the inspector tool while `pump` keeps the library's thread dispatching: the process
    answers only inside its message functions."""
    tool = subprocess.Popen([INSPECT, SOCKET, *request], stdout=subprocess.PIPE, text=True,
                            stderr=subprocess.DEVNULL if quiet else None)
    while tool.poll() is None:
        pump()
    output = tool.stdout.read()
    tool.stdout.close()
    return tool.returncode, output


def windows(pump):
    code, output = inspect(pump, "list")
    assert code == 0, "the inspector got no answer"
    return inspector_listing.parse_list(output)


def find_window(pump, caption):
    return inspector_listing.find(windows(pump), caption, visible=False)


def click(pump, element, settle=40):
    """A real click on a window or control, then enough pumping for the button to act."""
    code, _ = inspect(pump, "click", element.hwnd)
    assert code == 0, "the click was not delivered"
    for _ in range(settle):
        pump()


class Helper(threading.Thread):
    """Works the inspector from another thread while the library's thread is inside a modal
    call (the modal loop pumps and so answers the inspector)."""

    def __init__(self, action):
        super().__init__(daemon=True)
        self.action = action
        self.error = None

    def run(self):
        try:
            self.action()
        except Exception as error:  # reported by the test
            self.error = error


def wait_for_window(caption, timeout=10.0, visible=True):
    """From a helper thread: the window once it is shown (or, with visible=False, hidden)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        code, output = inspect(lambda: time.sleep(0.01), "list", quiet=True)
        if code == 0:
            for window in inspector_listing.parse_list(output):
                if window.text == caption and window.visible == visible:
                    return window
        time.sleep(0.05)
    raise AssertionError("no window %r %s" % (caption, "came up" if visible else "was hidden"))


def click_from_helper(element):
    code, _ = inspect(lambda: time.sleep(0.01), "click", element.hwnd)
    if code != 0:
        raise AssertionError("the click was not delivered")
