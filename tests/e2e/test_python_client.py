"""The Python client as a script author meets it: why a member failed (last_error and the
trace, for each cause, the member's result unchanged), the exceptions of refused calls, dir()
and help(), and the ports and profile helpers. Failure cases run in child processes
(python_client_child.py), since the trace is set up when the libraries load and the
permission case drops privileges; the rest runs here without a desktop."""

import inspect
import json
import os
import pty
import pydoc
import re
import shutil
import subprocess
import tempfile
import unittest

import e2e_support as e2e

_home = tempfile.TemporaryDirectory(prefix="zendrik-client-")
os.environ.update(XDG_CONFIG_HOME=_home.name, ZENDRIK_DESKTOP="none")
os.environ.pop("ZENDRIK_INSPECT", None)
os.environ.pop("ZENDRIK_TRACE", None)
os.makedirs(os.path.join(_home.name, "zendrik"), mode=0o700)
subprocess.run([e2e.BUILD_LAYOUT.tool("zendrik-regsvr"), "-s", e2e.BUILD_LAYOUT.module], check=True)

import automation  # noqa: E402  (after the environment is set)

CHILD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "python_client_child.py")
NOBODY = 65534
ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED = 2, 5
CO_E_CLASSSTRING, ERROR_MOD_NOT_FOUND = 0x800401F3, 126


class Pty:
    """A pseudo-terminal whose device side a port can map to."""

    def __init__(self):
        self.controller, self.device = pty.openpty()
        self.path = os.ttyname(self.device)

    def close(self):
        os.close(self.controller)
        os.close(self.device)


def run_child(session, what, progid="V24Auto.Auto", *args, user=None, **env):
    """(outcome, trace lines) of one child run with the trace going to a file of its own."""
    trace = os.path.join(session.home, "trace.log")
    environment = dict(session.env, ZENDRIK_TRACE=trace, ZENDRIK_DESKTOP="none", **env)
    environment.pop("ZENDRIK_INSPECT", None)
    if user is not None:
        environment["HOME"] = session.home
    process = subprocess.run([e2e.PYTHON, CHILD, what, progid, *args], env=environment, capture_output=True,
                             text=True, timeout=60, user=user, group=user, extra_groups=[] if user else None)
    if process.returncode != 0:
        raise AssertionError("child failed: %s" % process.stderr)
    try:
        with open(trace) as file:
            lines = file.read().splitlines()
        os.unlink(trace)
    except FileNotFoundError:
        lines = []
    return json.loads(process.stdout.splitlines()[-1]), lines


def has_uart(path):
    try:
        with open("/sys/class/tty/%s/type" % os.path.basename(path)) as file:
            return file.read().strip() != "0"
    except OSError:
        return False


def store_port(session, com):
    with open(session.config("zendrik.ini"), "w") as profile:
        profile.write("[Zendrik]\nPort=%d\n" % (int(com[3]) - 1))


class FailureCauseTest(unittest.TestCase):
    """Each cause of a False OpenPort, and of a class that cannot be made, named by
    last_error() and by the trace."""

    def session(self, **options):
        session = e2e.Session(desktop="none", **options)
        self.addCleanup(session.close)
        return session

    def check_open(self, session, code, detail, **child):
        outcome, trace = run_child(session, "open", **child)
        self.assertIs(outcome["result"], False, "OpenPort still answers False")
        self.assertEqual(outcome["code"], code)
        self.assertEqual(outcome["text"], {2: "The system cannot find the file specified.",
                                           5: "Access is denied."}[code])
        self.assertRegex(outcome["detail_now"], detail)
        self.assertIn("error: %d: %s" % (code, outcome["detail_now"]), [line.split(" ", 2)[2] for line in trace],
                      "the trace names the cause")
        return outcome, trace

    def test_port_causes(self):
        cases = [
            ("not mapped", "COM4", None, ERROR_FILE_NOT_FOUND,
             r"^/dev/ttyS3: .*\(COM4 is not mapped and opens its default device; map it with zendrik-ports map "
             r"COM4 DEVICE\)$"),
            ("missing device", "COM2", "/nonexistent/ttyUSB9", ERROR_FILE_NOT_FOUND,
             r"^/nonexistent/ttyUSB9: no such device \(COM2 is mapped to it in ports.ini\)$"),
            ("not a serial device", "COM3", "/dev/null", ERROR_FILE_NOT_FOUND,
             r"^/dev/null: not a serial device \(COM3 is mapped to it in ports.ini\)$"),
        ]
        for what, com, device, code, detail in cases:
            with self.subTest(what):
                if what == "not mapped" and has_uart("/dev/ttyS3"):
                    continue  # a real line would open: never touch it from a test
                session = self.session()
                store_port(session, com)
                if device:
                    session.map_port(com, device)
                self.check_open(session, code, detail)

    def test_permission_denied_names_the_group(self):
        # Tests run as root, where permissions stop nothing: the child drops to nobody.
        for mode in (0o660, 0o620):
            with self.subTest(mode=oct(mode)):
                line = Pty()
                self.addCleanup(line.close)
                os.chmod(line.path, mode)
                session = self.session()
                store_port(session, "COM1")
                session.map_port("COM1", line.path)
                shutil.chown(session.home, NOBODY, NOBODY)
                for folder, _, files in os.walk(session.home):
                    for name in [folder] + [os.path.join(folder, f) for f in files]:
                        shutil.chown(name, NOBODY, NOBODY)
                device = os.stat(line.path)
                group = __import__("grp").getgrgid(device.st_gid).gr_name
                owner = __import__("pwd").getpwuid(device.st_uid).pw_name
                advice = (r"the device belongs to group %s: join it with \"sudo usermod -aG %s \$USER\" and log in "
                          r"again" % (group, group) if mode == 0o660 else
                          # a terminal's usual mode: its group may only write, so joining it would not help
                          r"its mode 0620 \(owner %s, group %s\) does not let its group read and write it, so "
                          r"joining the group would not help" % (owner, group))
                self.check_open(session, ERROR_ACCESS_DENIED,
                                r"^%s: permission denied; %s \(COM1 is mapped to it" % (re.escape(line.path), advice),
                                user=NOBODY)

    def test_busy_names_the_holder(self):
        line = Pty()
        self.addCleanup(line.close)
        session = self.session()
        store_port(session, "COM1")
        session.map_port("COM1", line.path)
        environment = dict(session.env, ZENDRIK_DESKTOP="none")
        holder = subprocess.Popen([e2e.PYTHON, CHILD, "hold", "V24Auto.Auto"], env=environment,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(holder.wait, 30)
        self.addCleanup(holder.stdin.close)
        self.assertEqual(holder.stdout.readline().strip(), "held")
        self.check_open(session, ERROR_ACCESS_DENIED,
                        r"^%s: busy, held by process %d \(python3\) \(COM1 is mapped to it in ports.ini\)$"
                        % (re.escape(line.path), holder.pid))

    def test_a_device_that_went_away_is_named_once(self):
        line = Pty()
        self.addCleanup(os.close, line.device)
        session = self.session()
        store_port(session, "COM1")
        session.map_port("COM1", line.path)
        trace = os.path.join(session.home, "trace.log")
        environment = dict(session.env, ZENDRIK_TRACE=trace, ZENDRIK_DESKTOP="none")
        environment.pop("ZENDRIK_INSPECT", None)
        child = subprocess.Popen([e2e.PYTHON, CHILD, "vanish", "V24Auto.Auto"], env=environment,
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(child.wait, 30)
        self.assertEqual(child.stdout.readline().strip(), "open")
        os.close(line.controller)  # the far side goes, as an unplugged adapter's line hangs up
        output, _ = child.communicate("gone\n", timeout=30)
        outcome = json.loads(output.splitlines()[-1])
        detail = "%s: the device went away (hang-up)" % line.path
        # Each poll answers as with nothing arrived; last_error() says why.
        for poll in outcome["polls"]:
            self.assertEqual(poll, [False, False, -3, None, 31, "A device attached to the system is not functioning.",
                                    detail])
        with open(trace) as file:
            mentions = [entry.split(" ", 2)[2] for entry in file.read().splitlines() if "went away" in entry]
        self.assertEqual(mentions, ["error: 31: " + detail], "the trace writes it once")

    def test_unregistered_class(self):
        session = self.session(register=False)
        outcome, trace = run_child(session, "create")
        self.assertIn("OSError", outcome["exception"])
        self.assertIn("AutomationError", outcome["exception"])
        registry = re.escape(session.config("registry"))
        self.assertRegex(outcome["message"],
                         r"^no class 'V24Auto.Auto': 0x800401F3 CO_E_CLASSSTRING: \"V24Auto.Auto\" is not in the "
                         r"registry %s; register its server with zendrik-regsvr %s$"
                         % (registry, re.escape(e2e.BUILD_LAYOUT.module)))
        self.assertEqual((outcome["code"], outcome["text"]), (CO_E_CLASSSTRING, "CO_E_CLASSSTRING"))
        self.assertTrue(any(line.endswith("error: %d: %s" % (CO_E_CLASSSTRING, outcome["detail_now"]))
                            for line in trace), trace)

    def test_moved_library(self):
        session = self.session(register=False)
        moved = os.path.join(session.home, "zendrik.so")
        shutil.copy(e2e.BUILD_LAYOUT.module, moved)
        subprocess.run([e2e.BUILD_LAYOUT.tool("zendrik-regsvr"), "-s", moved], env=session.env, check=True)
        os.rename(moved, moved + ".away")
        outcome, trace = run_child(session, "create")
        self.assertIn("OSError", outcome["exception"])
        self.assertRegex(outcome["message"],
                         r"^cannot create 'V24Auto.Auto': 0x8007007E module not found: the registered library "
                         r"\"%s\" does not exist \(moved or removed\?\); register the server again with "
                         r"zendrik-regsvr %s$" % (re.escape(moved), re.escape(e2e.BUILD_LAYOUT.module)))
        self.assertEqual(outcome["code"], ERROR_MOD_NOT_FOUND)
        self.assertTrue(any(line.endswith("error: %d: %s" % (ERROR_MOD_NOT_FOUND, outcome["detail_now"]))
                            for line in trace), trace)

    def test_trace_of_a_working_port(self):
        line = Pty()
        self.addCleanup(line.close)
        session = self.session()
        store_port(session, "COM1")
        session.map_port("COM1", line.path)
        outcome, trace = run_child(session, "send", "V24Auto.Auto", "A", ZENDRIK_TRACE_DATA="1")
        self.assertIs(outcome["result"], True)
        events = [entry.split(" ", 2)[2] for entry in trace]
        for pid_and_time in (entry.split(" ", 2)[:2] for entry in trace):
            self.assertRegex(" ".join(pid_and_time), r"^zendrik\[\d+\] \d\d:\d\d:\d\d\.\d{3}$")
        label = "COM1 (%s)" % line.path
        expected = [
            r"^automation: ProgID V24Auto.Auto is \{[0-9A-F-]{36}\}$",
            r"^automation: load %s$" % re.escape(e2e.BUILD_LAYOUT.module),
            r"^automation: create \{[0-9A-F-]{36}\}: 0x00000000$",
            r"^comm: open %s$" % re.escape(label),
            r"^comm: %s: 9600 bit/s, 8 data bits, parity 0, stop bits code 0, " % re.escape(label),
            r"^comm: %s write 1 byte: 41$" % re.escape(label),
            r"^comm: %s write 2 bytes: 0A 0D$" % re.escape(label),
            r"^comm: close %s$" % re.escape(label),
        ]
        position = 0
        for pattern in expected:  # in this order, other lines between them allowed
            while position < len(events) and not re.search(pattern, events[position]):
                position += 1
            self.assertLess(position, len(events), "no line %s in order in %s" % (pattern, events))

    def test_no_trace_unless_asked(self):
        session = self.session()
        session.map_port("COM2", "/nonexistent/ttyUSB9")
        environment = dict(session.env, ZENDRIK_DESKTOP="none")
        environment.pop("ZENDRIK_INSPECT", None)
        process = subprocess.run([e2e.PYTHON, CHILD, "open", "V24Auto.Auto"], env=environment,
                                 capture_output=True, text=True, timeout=60)
        self.assertEqual(process.stderr, "")
        self.assertEqual(len(process.stdout.splitlines()), 1, "only the child's own line")
        self.assertEqual(os.listdir(session.home), ["zendrik"])


class ReadmeScriptTest(unittest.TestCase):
    def test_com1_at_115200_from_nothing(self):
        """The README's script on a fresh profile, its device a virtual instrument: the line is
        set as the two helper lines say and the command reaches the device."""
        with open(os.path.join(e2e.SOURCE, "README.md"), encoding="utf-8") as file:
            readme = file.read()
        script = re.search(r"### COM1 at 115200, from nothing\n\n```python\n(.*?)```", readme, re.S).group(1)
        session = e2e.Session(desktop="none")
        self.addCleanup(session.close)
        device = session.device("COM3", mode="echo")  # mapped elsewhere: the script maps COM1 itself
        path = os.path.join(session.home, "from_nothing.py")
        with open(path, "w", encoding="utf-8") as file:
            file.write(script.replace("/dev/ttyUSB0", device.path))
        trace = os.path.join(session.home, "trace.log")
        environment = dict(session.env, ZENDRIK_TRACE=trace, ZENDRIK_TRACE_DATA="1")
        environment.pop("ZENDRIK_INSPECT", None)
        result = subprocess.run([e2e.PYTHON, path], env=environment, capture_output=True, text=True, timeout=60)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        with open(trace) as file:
            events = [line.split(" ", 2)[2] for line in file.read().splitlines()]
        label = "COM1 (%s)" % device.path
        self.assertTrue(any(event.startswith("comm: %s: 115200 bit/s, 8 data bits, parity 0, stop bits code 0" % label)
                            for event in events), events)
        self.assertIn("comm: %s write 5 bytes: 2A 49 44 4E 3F" % label, events)


class ExceptionTest(unittest.TestCase):
    def setUp(self):
        self.port = automation.Dispatch("V24Auto.Auto")
        self.addCleanup(self.port.close)

    def test_refused_calls(self):
        cases = [
            # (call, Python type, message)
            (lambda: self.port.SendChar("x"), TypeError,
             "SendChar: argument 1 does not convert to a 16-bit integer: 0x80020005 DISP_E_TYPEMISMATCH"),
            (lambda: self.port.SendChar(), TypeError,
             "SendChar: takes 1 argument (16-bit integer): 0x8002000E DISP_E_BADPARAMCOUNT"),
            (lambda: self.port.SendStr("a", "b"), TypeError,
             "SendStr: takes 1 argument (text): 0x8002000E DISP_E_BADPARAMCOUNT"),
            (lambda: self.port.OpenPort(1), TypeError,
             "OpenPort: takes 0 arguments (none): 0x8002000E DISP_E_BADPARAMCOUNT"),
            (lambda: self.port.SendChar(40000), OverflowError,
             "SendChar: argument 1 is out of range for a 16-bit integer: 0x8002000A DISP_E_OVERFLOW"),
            # Values that never reach the object are refused in the same words.
            (lambda: self.port.SendStr(b"ATZ"), TypeError,
             "SendStr: argument 1 does not convert to a text: 0x80020005 DISP_E_TYPEMISMATCH: cannot pass a bytes"),
            (lambda: self.port.SendChar(2**64), OverflowError,
             "SendChar: argument 1 is out of range for a 16-bit integer: 0x8002000A DISP_E_OVERFLOW: "
             "18446744073709551616 does not fit in 64 bits"),
        ]
        for call, kind, message in cases:
            with self.subTest(message):
                with self.assertRaises(kind) as caught:
                    call()
                self.assertIsInstance(caught.exception, automation.AutomationError)
                self.assertEqual(str(caught.exception), message)
                self.assertEqual(caught.exception.arg_index, 0 if "argument 1" in message else None)

    def test_unknown_member_and_class(self):
        with self.assertRaisesRegex(AttributeError, "has no member 'OpenPrt'"):
            self.port.OpenPrt()
        for refused in (lambda: automation.Dispatch(5), lambda: automation.CLSIDFromProgID(None),
                        lambda: automation.ports.map("COM1", 5)):
            with self.assertRaises(TypeError):
                refused()
        with self.assertRaises(OSError) as caught:
            automation.Dispatch("No.Such")
        self.assertIsInstance(caught.exception, automation.AutomationOSError)
        self.assertEqual(caught.exception.hresult, CO_E_CLASSSTRING)
        self.assertIn("\"No.Such\" is not in the registry", str(caught.exception))
        self.assertIn("zendrik-regsvr", caught.exception.detail)


class DiscoveryTest(unittest.TestCase):
    def test_dir_lists_the_members_of_the_class_and_its_bases(self):
        for progid, present, absent in [("V24Auto.Auto", ["OpenPort", "ReceiveBuffer"], ["MsgBoxSetText"]),
                                        ("Zendrik.V24Auto3", ["OpenPort", "MsgBoxSetText", "IsExtMsgBoxButton"],
                                         [])]:
            with automation.Dispatch(progid) as obj:
                names = dir(obj)
                for name in present:
                    self.assertIn(name, names, progid)
                for name in absent:
                    self.assertNotIn(name, names, progid)
                self.assertIn("close", names)

    def test_help_shows_kind_parameters_and_result(self):
        with automation.Dispatch("Zendrik.V24Auto2") as obj:
            text = pydoc.render_doc(obj, renderer=pydoc.plaintext)
            self.assertIn("class V24Auto2(Dispatch)", text, "named as in the typed stub")
            for line in ["SendChar(value): method, value: 16-bit integer; result none",
                         "OpenPort(): method, no parameters; result Boolean",
                         "ReceiveBuffer: property, read and write, any",
                         "MsgBoxSetText(text): method, text: text; result none"]:
                self.assertIn(line, text)
            member = pydoc.render_doc(obj.SendStrCrLf, renderer=pydoc.plaintext)
            self.assertIn("SendStrCrLf(text: str, /) -> None", member)
            self.assertIn("Sends the text, then LF and CR", member)
            for name, signature in [("SendChar", "(value: int, /) -> None"), ("OpenPort", "() -> bool"),
                                    ("GetVersion", "() -> float")]:
                self.assertEqual(str(inspect.signature(getattr(obj, name))), signature, name)
            self.assertTrue(obj.GetVersion() > 1, "a documented member still works")

    def test_import_loads_neither_help_machinery_nor_helpers(self):
        # Together they cost more start-up than the rest of the package; help() and the
        # helpers load them when used.
        script = ("import sys, automation\n"
                  "print(' '.join(m for m in ('typing', 'inspect', 'automation.ports', 'automation.profile')"
                  " if m in sys.modules))\n"
                  "print(automation.ports.entry('COM4'), automation.profile.PortSettings().port)")
        done = subprocess.run([e2e.PYTHON, "-c", script], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.splitlines(), ["", "None COM2"])


class PortsAndProfileTest(unittest.TestCase):
    def config(self, name):
        return os.path.join(_home.name, "zendrik", name)

    def tearDown(self):
        for name in ("ports.ini", "zendrik.ini"):
            if os.path.exists(self.config(name)):
                os.unlink(self.config(name))

    def test_map_unmap_and_list(self):
        with open(self.config("ports.ini"), "w") as file:
            file.write("; by hand\n[Ports]\nCOM3=/dev/ttyUSB7\n")
        automation.ports.map("com1", "/nonexistent/ttyUSB9")
        self.assertEqual(automation.ports.entry("COM1"), "/nonexistent/ttyUSB9")
        self.assertEqual(automation.ports.device("COM2"), "/dev/ttyS1")
        self.assertIsNone(automation.ports.entry("COM2"))
        listed = {device.path: device for device in automation.ports.list()}
        self.assertEqual(listed["/nonexistent/ttyUSB9"].state, "missing")
        self.assertEqual(listed["/nonexistent/ttyUSB9"].ports, ["COM1"])
        automation.ports.unmap("COM1")
        with open(self.config("ports.ini")) as file:
            self.assertEqual(file.read(), "; by hand\n[Ports]\nCOM3=/dev/ttyUSB7\n", "other lines kept")
        for port, device, error in [("COM5", "/dev/x", ValueError), ("COM1", "ttyUSB0", ValueError),
                                    ("COM1", "/dev/a\nCOM2=/dev/b", ValueError)]:
            with self.subTest(port=port, device=device):
                with self.assertRaises(error):
                    automation.ports.map(port, device)
        self.assertIsNone(automation.ports.entry("COM1"))

    def test_profile_write_read_update(self):
        self.assertEqual(automation.profile.read(), automation.profile.PortSettings())  # COM2, 9600, 8N1
        settings = automation.profile.write("COM1", 115200)
        self.assertEqual(str(settings), "COM1, 115200 bit/s, 8 data bits, parity none, 1 stop bit(s), "
                                        "handshake none")
        settings = automation.profile.update(parity="Even", stop_bits=1.5, data_bits=5)
        self.assertEqual((settings.port, settings.baud_rate, settings.parity, settings.stop_bits,
                          settings.data_bits), ("COM1", 115200, "even", "1.5", 5))
        with open(self.config("zendrik.ini")) as file:
            self.assertEqual([line.split("=")[0] for line in file.read().splitlines()[1:]],
                             ["Port", "Baudrate", "Parity", "Size", "Stopbits", "Handshake", "Receive Buffer",
                              "Transmit Buffer"], "the library's keys in its order")
        automation.ports.map("COM1", "/nonexistent/tty-of-com1")
        with automation.Dispatch("V24Auto.Auto") as obj:
            # A new object loads what was written: COM1, not the empty profile's COM2.
            self.assertIs(obj.OpenPort(), False)
            self.assertTrue(automation.last_error().detail.startswith("/nonexistent/tty-of-com1: "))
        for change in [dict(port="COM9"), dict(parity="sideways"), dict(stop_bits=3), dict(baud_rate=0),
                       dict(data_bits=9)]:
            with self.subTest(change):
                with self.assertRaises(ValueError):
                    automation.profile.update(**change)
        with self.assertRaises(TypeError):
            automation.profile.update(speed=9600)
        self.assertEqual(automation.profile.read().baud_rate, 115200, "nothing stored by a refusal")


if __name__ == "__main__":
    unittest.main()
