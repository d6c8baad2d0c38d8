"""The example scripts as a user runs them: child processes of Debian's Python against
zendrik-vdevice, their boxes and the dialog clicked through the inspector on the headless
desktop."""

import importlib.util
import os
import pty
import re
import subprocess
import sys
import time
import tty
import unittest

import e2e_support as e2e

MESSAGE, MESSAGE_TEXT, CANCEL = 1000, 1001, 2
OK, BAUD_19200, PORT_COM3 = 1, 16007, 16021
STAMPED_READING = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\t[+-]\d\.\d{4}$")


def silent_line(test, session, com="COM2"):
    """Maps `com` to a pseudo-terminal whose far end never answers."""
    controller, device = pty.openpty()
    tty.setraw(device)
    test.addCleanup(os.close, controller)
    test.addCleanup(os.close, device)
    session.map_port(com, os.ttyname(device))


class QueryTest(e2e.SessionTest):
    def test_default_commands_are_answered(self):
        device = self.session.device("COM3")
        with open(self.session.config("zendrik.ini"), "w") as profile:  # edited by hand
            profile.write("; mine\n[Other]\nPort=7\n[zendrik]\n port = 3\nBaudrate=9600")
        code, out, err = self.session.run("query_instrument.py", "--port", "COM3")
        self.assertEqual((code, err), (0, ""))
        lines = out.splitlines()
        self.assertEqual(lines[0], "opened    COM3, 9600 bit/s, 8 data bits, parity none, "
                                   "1 stop bit(s), handshake none")
        self.assertEqual(lines[1:4], ["sent      *IDN?", "received  " + e2e.IDN, "sent      MEAS?"])
        self.assertRegex(lines[4], r"^received  [+-]\d\.\d{4}$")
        self.assertEqual(lines[5:], ["closed    COM3"])
        self.assertEqual(self.session.read("zendrik.ini"),
                         "; mine\n[Other]\nPort=7\n[zendrik]\nport=2\nBaudrate=9600",
                         "--port is stored as the library's port, other lines kept")
        self.assertEqual(device.stop(), 0, "the script closed the port")

    def test_the_stored_port_and_own_commands(self):
        self.session.device("COM2")  # a fresh profile names COM2
        code, out, _ = self.session.run("query_instrument.py", "MEAS?", "meas?", "FOO")
        self.assertEqual(code, 0)
        answers = [line[10:] for line in out.splitlines() if line.startswith("received")]
        self.assertEqual(len(answers), 3)
        self.assertRegex(answers[0], e2e.READING)
        self.assertNotEqual(answers[0], answers[1], "two readings in a row differ")
        self.assertEqual(answers[2], "ERROR: unknown command")
        self.assertIsNone(self.session.read("zendrik.ini"), "without --port nothing is stored")


    def test_the_waiting_box_cancels(self):
        silent_line(self, self.session)
        process = self.session.start("query_instrument.py", "--timeout", "60")
        self.addCleanup(process.kill)
        box = e2e.wait_for_window(self.session.socket, "Zendrik query", process)
        self.assertEqual(box.control(MESSAGE).text, "Waiting for the answer to *IDN?")
        e2e.click(self.session.socket, box.control(CANCEL).hwnd)
        out, err = process.communicate(timeout=20)
        self.assertEqual(process.returncode, 1)
        self.assertEqual(out.splitlines()[-1], "sent      *IDN?")
        self.assertEqual(err, "query_instrument.py: cancelled while waiting\n")


class FailureTest(unittest.TestCase):
    """Each failure ends the script with one line that says what to do."""

    def test_failures(self):
        cases = [
            # (what, session options, preparation, arguments, environment, status, message)
            ("not registered", {"register": False}, None, ["--port", "COM1"], {}, 1,
             r"cannot create V24Auto\.Auto: \"V24Auto\.Auto\" is not in the registry \S+/registry; register "
             r"its server with zendrik-regsvr \S+/zendrik\.so$"),
            ("no package", {}, None, [], {"PYTHONPATH": ""}, 1,
             r"cannot import the automation package .*: put its folder on PYTHONPATH"),
            ("not a port", {}, None, ["--port", "COM9"], {}, 2, r"'COM9' is not one of COM1\.\.COM4"),
            ("port from the environment", {}, None, [], {"ZENDRIK_PORT": "lpt1"}, 2,
             r"'lpt1' is not one of COM1\.\.COM4"),
            ("profile not writable", {}, None, ["--port", "COM1"], {"XDG_CONFIG_HOME": "/proc/no/such"}, 1,
             r"cannot store COM1 as the port: /proc/no/such/zendrik/zendrik\.ini: "),
            ("missing device", {}, lambda s: s.map_port("COM4", "/nonexistent/ttyUSB9"), ["--port", "COM4"],
             {}, 1, r"cannot open COM4: /nonexistent/ttyUSB9: no such device \(COM4 is mapped to it in "
                    r"ports\.ini\) — see zendrik-ports test COM4"),
            ("silent device", {}, lambda s: silent_line(self, s), ["--timeout", "0.3"], {}, 1,
             r"no answer to \*IDN\? on COM2 within 0\.3 s"),
        ]
        for what, options, prepare, args, env, status, message in cases:
            with self.subTest(what):
                session = e2e.Session(**options)
                self.addCleanup(session.close)
                if prepare:
                    prepare(session)
                code, _, err = session.run("query_instrument.py", *args, **env)
                self.assertEqual(code, status, err)
                self.assertRegex(err.strip().splitlines()[-1], message)
                if "not registered" == what:
                    library = err.split("zendrik-regsvr ")[1].strip()
                    self.assertTrue(os.path.isfile(library), "the command names the real library")


class LogTest(e2e.SessionTest):
    def logged(self, path):
        try:
            with open(path) as file:
                return file.read().splitlines()
        except FileNotFoundError:
            return []

    def test_stop_button_ends_the_log(self):
        self.session.device("COM1")
        path = os.path.join(self.session.home, "readings.log")
        process = self.session.start("log_to_file.py", "--port", "COM1", "--interval", "0.05", path)
        self.addCleanup(process.kill)
        box = e2e.wait_for_window(self.session.socket, "Zendrik logger", process)
        deadline = time.monotonic() + 20
        while len(self.logged(path)) < 3 and time.monotonic() < deadline:
            time.sleep(0.05)
        box = e2e.wait_for_window(self.session.socket, "Zendrik logger", process)
        self.assertRegex(box.control(MESSAGE_TEXT).text, r"^\d+ lines logged$", "the live second line")
        e2e.picture(self.session.socket, box.hwnd, "log_to_file_stop_box.png")
        e2e.click(self.session.socket, box.control(CANCEL).hwnd)
        out, err = process.communicate(timeout=20)
        self.assertEqual((process.returncode, err), (0, ""))
        lines = self.logged(path)
        self.assertGreaterEqual(len(lines), 3)
        for line in lines:
            self.assertRegex(line, STAMPED_READING)
        self.assertEqual(out, "logged %d lines from COM1 to %s; stopped by the Stop button\n" % (len(lines), path))

    def test_count_without_a_desktop(self):
        self.session.device("COM1")
        path = os.path.join(self.session.home, "three.log")
        with open(path, "w") as file:
            file.write("kept\n")
        code, out, err = self.session.run("log_to_file.py", "--port", "COM1", "--interval", "0.01",
                                          "--count", "3", path, ZENDRIK_DESKTOP="none")
        self.assertEqual((code, err), (0, ""))
        lines = self.logged(path)
        self.assertEqual(lines[0], "kept", "the log is appended to")
        self.assertEqual(len(lines), 4)
        self.assertIn("stopped by --count 3", out)

    def test_unwritable_log(self):
        code, _, err = self.session.run("log_to_file.py", os.path.join(self.session.home, "no", "such.log"))
        self.assertEqual(code, 1)
        self.assertIn("cannot open", err)


class ParameterTest(e2e.SessionTest):
    KEYS = ["Port", "Baudrate", "Parity", "Size", "Stopbits", "Handshake", "Receive Buffer",
            "Transmit Buffer"]

    def run_dialog(self, clicks, *args):
        process = self.session.start("port_parameters.py", *args)
        self.addCleanup(process.kill)
        dialog = e2e.wait_for_window(self.session.socket, "Data transfer", process)
        for control in clicks:
            e2e.click(self.session.socket, dialog.control(control).hwnd)
        out, err = process.communicate(timeout=30)
        return process.returncode, out, err

    def test_ok_stores_the_choice_and_the_port_opens(self):
        device = self.session.device("COM3")
        code, out, err = self.run_dialog([PORT_COM3, BAUD_19200, OK], "--open")
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(out.splitlines(), [
            "stored    COM2, 9600 bit/s, 8 data bits, parity none, 1 stop bit(s), handshake none",
            "now       COM3, 19200 bit/s, 8 data bits, parity none, 1 stop bit(s), handshake none",
            "opened    COM3 (%s) and closed it again" % device.path])
        keys = [line.split("=")[0] for line in self.session.read("zendrik.ini").splitlines() if "=" in line]
        self.assertEqual(keys, self.KEYS)

    def test_cancel_changes_nothing(self):
        code, _, err = self.run_dialog([BAUD_19200, CANCEL])
        self.assertEqual(code, 1)
        self.assertIn("nothing changed", err)
        self.assertIsNone(self.session.read("zendrik.ini"))


class RecordReplayTest(e2e.SessionTest):
    """A session recorded through zendrik-portmon against the instrument and replayed by
    zendrik-vdevice to query_instrument.py, which must get the recorded bytes exactly."""

    def test_the_script_gets_the_recorded_answers(self):
        record = os.path.join(self.session.home, "session.rec")
        path = self.session.layout.bin + os.pathsep + os.environ.get("PATH", "")
        code, out, err = self.session.run("record_and_replay.py", "--port", "COM3", "--record", record,
                                          "*IDN?", "MEAS?", "BOGUS", PATH=path)
        self.assertEqual((code, err), (0, ""), out)
        with open(record) as file:
            lines = [line for line in file.read().splitlines() if line and not line.startswith("#")]
        self.assertEqual(lines[0], "zendrik-record 1")
        steps = [re.fullmatch(r'\d+\.\d{3} ([<>]) "(.*)"', line).groups() for line in lines[1:]]
        self.assertEqual([direction for direction, _ in steps], [">", "<"] * 3)
        self.assertEqual(steps[0][1], r"*IDN?\n\r")
        self.assertEqual(steps[1][1], e2e.IDN + r"\r\n")
        reading = steps[3][1][:-len(r"\r\n")]
        self.assertRegex(reading, e2e.READING)
        # The script's answers are the recorded ones, the reading included.
        received = [line[len("received  "):] for line in out.splitlines() if line.startswith("received  ")]
        self.assertEqual(received, [e2e.IDN, reading, "ERROR: unknown command"])
        self.assertTrue(out.endswith("zendrik-vdevice: replay played all 6 steps\n"
                                     "-- the whole session was played\n"), out)

    def test_a_script_that_asks_otherwise_fails_the_replay(self):
        record = os.path.join(self.session.home, "session.rec")
        with open(record, "w") as file:
            file.write('zendrik-record 1\n0.000 > "*IDN?\\n\\r"\n0.005 < "VD-1\\r\\n"\n')
        device = e2e.Device(self.session, "COM2", replay=record)
        code, out, _ = self.session.run("query_instrument.py", "--port", "COM2", "--timeout", "0.5", "MEAS?")
        self.assertEqual(code, 1)
        self.assertEqual(device.stop(), 3, "the replay says the session was not played")
        errors = device.process.stderr.read()
        # Reported at the first wrong byte: the line end may not have come yet.
        self.assertIn('unexpected request, line 2: expected "*IDN?\\n\\r", received "MEAS?', errors)


class ChildLinesTest(unittest.TestCase):
    """record_and_replay.py's reader of the tools' output: lines that one write brought
    together all come out, although the pipe is then empty; an ended output gives None."""

    def test_lines_of_one_write_all_come_out(self):
        spec = importlib.util.spec_from_file_location("record_and_replay",
                                                      os.path.join(e2e.EXAMPLES, "record_and_replay.py"))
        example = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(example)
        # The child writes both lines at once and keeps its output open until told to end.
        child = subprocess.Popen([sys.executable, "-c", "import sys; sys.stdout.write('one\\ntwo\\n'); "
                                  "sys.stdout.flush(); sys.stdin.read()"],
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(child.stdout.close)
        lines = example.Lines(child.stdout)
        self.assertEqual([lines.next(20), lines.next(20)], ["one\n", "two\n"])
        child.stdin.close()
        self.assertIsNone(lines.next(20))
        self.assertEqual(child.wait(20), 0)


if __name__ == "__main__":
    unittest.main()
