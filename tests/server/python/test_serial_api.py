"""automation.serial against the serial API it follows: every case runs twice, once on
automation.serial and once on Debian's pyserial, on the same kind of pseudo-terminal, so the
two behave alike by construction of the test. Cases only this module can run (COM names,
the port object's additions) follow the table."""

import io
import os
import threading
import time
import unittest

import server_support as support
from server_support import automation
from automation import serial as zserial

try:
    import serial as pyserial  # Debian's python3-serial, the peer
except ImportError:  # pragma: no cover
    pyserial = None


class Cases:
    """The table: each test_ method is one behaviour; `serial` is the module under test and
    `line` a pseudo-terminal whose far end the test holds."""

    serial = None

    def setUp(self):
        self.line = support.Line(com=None)
        self.ports = []

    def tearDown(self):
        for port in self.ports:
            port.close()
        self.line.close()

    def open(self, **settings):
        port = self.serial.Serial(self.line.path, **settings)
        self.ports.append(port)
        return port

    def test_time_outs(self):
        port = self.open(timeout=0)
        self.assertEqual(port.read(10), b"")  # 0: only what is there
        self.line.send_queued(b"abc")
        self.assertEqual(port.read(10), b"abc")
        port.timeout = 0.2
        self.line.send(b"xyz")
        start = time.monotonic()
        self.assertEqual(port.read(10), b"xyz")  # x: what came by the time-out
        self.assertGreaterEqual(time.monotonic() - start, 0.15)
        port.timeout = None
        self.line.send(b"12")
        self.line.send(b"34")
        self.assertEqual(port.read(4), b"1234")  # None: until the count is there
        self.assertEqual(port.read(0), b"")

    def test_readline_and_iteration(self):
        port = self.open(timeout=0.2)
        self.line.send(b"one\r\ntwo\nthree")
        self.assertEqual(port.readline(), b"one\r\n")
        self.assertEqual(port.readline(), b"two\n")
        self.assertEqual(port.readline(), b"three")  # the time-out ends a partial line
        self.assertEqual(port.readline(), b"")
        self.line.send(b"a\nb\nc")
        self.assertEqual(port.readlines(), [b"a\n", b"b\n", b"c"])
        self.line.send(b"x\ny\n")
        self.assertEqual(list(port), [b"x\n", b"y\n"])
        self.line.send(b"limited\n")
        self.assertEqual(port.readline(3), b"lim")
        self.assertEqual(port.read_until(b"t"), b"it")
        self.assertEqual(port.read_until(b"zz", 2), b"ed")
        self.assertEqual(port.read_until(), b"\n")

    def test_a_line_that_keeps_coming_is_read_whole(self):
        # The time-out bounds each byte's wait, not the whole line.
        port = self.open(timeout=0.3)
        sender = threading.Thread(target=lambda: [self.line.send(b) or time.sleep(0.1) for b in
                                                  (b"s", b"l", b"o", b"w", b"\n")])
        sender.start()
        self.assertEqual(port.readline(), b"slow\n")
        sender.join()

    def test_text_wrapper(self):
        port = self.open(timeout=0.1)
        text = io.TextIOWrapper(io.BufferedRWPair(port, port), newline="\n", encoding="utf-8")
        text.write("grüß\n")
        text.flush()
        self.assertEqual(self.line.receive(7), "grüß\n".encode())
        self.line.send("answer ✓\nrest\n".encode())
        self.assertEqual(text.readline(), "answer ✓\n")
        self.assertEqual(text.readline(), "rest\n")

    def test_write_and_buffers(self):
        port = self.open(timeout=0)
        for data in (bytes(range(256)), bytearray(b"\0\xff"), memoryview(b"mv"), [65, 66]):
            with self.subTest(data=type(data).__name__):
                self.assertEqual(port.write(data), len(data))
                self.assertEqual(self.line.receive(len(data)), bytes(bytearray(data)))
        with self.assertRaises(TypeError):
            port.write("text")
        port.flush()
        self.assertEqual(port.out_waiting, 0)
        self.line.send_queued(b"12345")
        self.assertEqual(port.in_waiting, 5)
        port.reset_input_buffer()
        self.assertEqual(port.in_waiting, 0)
        self.assertEqual(port.read(5), b"")
        port.reset_output_buffer()

    def test_cancel_read_from_another_thread(self):
        port = self.open(timeout=None)
        done = threading.Event()

        def cancel():
            # Cancels until the read has ended: the read may not have begun at the first.
            while not done.wait(0.01):
                port.cancel_read()
        helper = threading.Thread(target=cancel)
        helper.start()
        try:
            self.assertEqual(port.read(10), b"")
        finally:
            done.set()
            helper.join()
        self.line.send(b"after")
        port.timeout = 1
        self.assertEqual(port.read(5), b"after")  # the port still works

    def test_write_time_out_and_cancel(self):
        # Nobody reads the far end: the pseudo-terminal's queue fills and the write waits.
        port = self.open(write_timeout=0.2)
        with self.assertRaises(self.serial.SerialTimeoutException):
            port.write(bytes(1 << 20))
        if self.serial is pyserial:
            return  # the peer's cancel cannot reach a write that sits in the system call
        port.write_timeout = None
        done = threading.Event()

        def cancel():
            while not done.wait(0.01):
                port.cancel_write()
        helper = threading.Thread(target=cancel)
        helper.start()
        try:
            sent = port.write(bytes(1 << 20))  # ends with what was sent, no exception
        finally:
            done.set()
            helper.join()
        self.assertLess(sent, 1 << 20)

    def test_bad_settings(self):
        for settings in ({"baudrate": -1}, {"baudrate": None}, {"bytesize": 9}, {"parity": "X"},
                         {"stopbits": 3}, {"timeout": -1}, {"timeout": "1"}, {"write_timeout": -0.5},
                         {"inter_byte_timeout": -1}, {"unknown": 1}):
            with self.subTest(settings=settings):
                with self.assertRaises(ValueError):
                    self.serial.Serial(**settings)
        port = self.open()
        for name, value in (("baudrate", -5), ("bytesize", 4), ("parity", "Q"), ("stopbits", 0)):
            with self.subTest(name=name):
                old = getattr(port, name)
                with self.assertRaises(ValueError):
                    setattr(port, name, value)
                self.assertEqual(getattr(port, name), old)
        with self.assertRaises(ValueError):
            port.port = 5

    def test_closed_port(self):
        port = self.serial.Serial()
        self.assertFalse(port.is_open)
        with self.assertRaisesRegex(self.serial.SerialException, "configured"):
            port.open()
        port.port = self.line.path
        self.assertEqual((port.port, port.name), (self.line.path, self.line.path))
        for action in (lambda: port.read(), lambda: port.write(b"x"), port.flush, port.reset_input_buffer,
                       port.reset_output_buffer, port.send_break, lambda: port.readline()):
            with self.subTest(action=action):
                with self.assertRaises(self.serial.PortNotOpenError):
                    action()
        self.assertTrue(issubclass(self.serial.PortNotOpenError, self.serial.SerialException))
        self.assertTrue(issubclass(self.serial.SerialTimeoutException, self.serial.SerialException))
        self.assertTrue(issubclass(self.serial.SerialException, OSError))
        port.open()
        self.ports.append(port)
        with self.assertRaisesRegex(self.serial.SerialException, "already open"):
            port.open()
        with self.assertRaises(self.serial.SerialException):
            self.serial.Serial("/dev/zendrik-no-such-port")

    def test_settings_round_trip(self):
        port = self.open(baudrate=19200, bytesize=7, parity=self.serial.PARITY_EVEN,
                         stopbits=self.serial.STOPBITS_TWO, timeout=0.5, xonxoff=True)
        settings = port.get_settings()
        self.assertEqual(settings, {"baudrate": 19200, "bytesize": 7, "parity": "E", "stopbits": 2,
                                    "xonxoff": True, "dsrdtr": False, "rtscts": False, "timeout": 0.5,
                                    "write_timeout": None, "inter_byte_timeout": None})
        other = self.serial.Serial()
        other.apply_settings(settings)
        self.assertEqual(other.get_settings(), settings)
        port.apply_settings({"baudrate": 115200, "xonxoff": False, "ignored": 1})
        self.assertEqual((port.baudrate, port.xonxoff), (115200, False))
        self.line.send(b"still")
        self.assertEqual(port.read(5), b"still")

    def test_port_set_while_open_and_context(self):
        second = support.Line(com=None)
        try:
            with self.serial.Serial(self.line.path, timeout=1) as port:
                self.assertTrue(port.is_open)
                port.port = second.path  # closes and opens the new one
                self.assertTrue(port.is_open)
                second.send(b"2nd")
                self.assertEqual(port.read(3), b"2nd")
            self.assertFalse(port.is_open)
            later = self.serial.serial_for_url(self.line.path, do_not_open=True)
            self.assertFalse(later.is_open)
            with later:
                self.assertTrue(later.is_open)
        finally:
            second.close()

    def test_constants(self):
        s = self.serial
        self.assertEqual((s.PARITY_NONE, s.PARITY_EVEN, s.PARITY_ODD, s.PARITY_MARK, s.PARITY_SPACE),
                         ("N", "E", "O", "M", "S"))
        self.assertEqual((s.STOPBITS_ONE, s.STOPBITS_ONE_POINT_FIVE, s.STOPBITS_TWO), (1, 1.5, 2))
        self.assertEqual((s.FIVEBITS, s.SIXBITS, s.SEVENBITS, s.EIGHTBITS), (5, 6, 7, 8))
        self.assertEqual((s.XON, s.XOFF), (b"\x11", b"\x13"))
        port = s.Serial()
        self.assertEqual((port.baudrate, port.bytesize, port.parity, port.stopbits, port.timeout),
                         (9600, 8, "N", 1, None))
        self.assertTrue(port.readable() and port.writable() and not port.seekable())
        self.assertIsInstance(port, io.RawIOBase)


class NetworkCases:
    """The same reads and writes through a real ser2net, as rfc2217:// and socket://."""

    serial = None
    raw = False

    def setUp(self):
        self.folder = support.tempfile.TemporaryDirectory()
        self.route = support.Ser2netRoute(self.folder.name, raw=self.raw)

    def tearDown(self):
        self.route.close()
        self.folder.cleanup()

    def test_bytes_time_outs_and_lines(self):
        # A pseudo-terminal behind ser2net has no modem lines: the line settings are not
        # acknowledged, which the peer waits for unless told not to.
        url = self.route.url() + ("" if self.raw else "?ign_set_control")
        port = self.serial.serial_for_url(url, timeout=0.5)
        try:
            self.assertEqual(port.write(b"ping\0\xff"), 6)
            port.flush()
            self.assertEqual(self.route.receive(6), b"ping\0\xff")
            os.write(self.route.controller, b"pong\nhalf")
            self.assertEqual(port.readline(), b"pong\n")
            self.assertEqual(port.read(10), b"half")  # what came by the time-out
            port.timeout = 0
            self.assertEqual(port.read(10), b"")
        finally:
            port.close()


def _for_both(cases, name, **attributes):
    made = {}
    for label, module in (("Zendrik", zserial), ("Pyserial", pyserial)):
        if module is None:
            continue
        made[label + name] = type(label + name, (cases, unittest.TestCase), dict(attributes, serial=module))
    return made


globals().update(_for_both(Cases, "PtyTest"))
globals().update(_for_both(NetworkCases, "Rfc2217Test"))
globals().update(_for_both(NetworkCases, "RawTcpTest", raw=True))


class OwnTest(unittest.TestCase):
    """What only this module does: COM names through the map, the object's additions, the
    platform's reason in an exception's text."""

    def setUp(self):
        support.remove_profile()
        self.line = support.Line("COM3")

    def tearDown(self):
        self.line.close()

    def test_a_com_name_and_the_additions(self):
        with zserial.Serial("COM3", 115200, timeout=0.1) as port:
            self.assertEqual(port.name, "COM3")
            self.assertFalse(port.wait_for_input(0))
            self.line.send(b"!")
            self.assertTrue(port.wait_for_input(2))
            self.assertEqual(port.read(2), b"!")
            self.assertEqual(port.read_status, 1)  # a time-out: one of two bytes
            port.auto_reopen = True
            self.assertTrue(port.auto_reopen)
            self.assertEqual(port.line_errors, 0)
            port.dtr = False  # no modem lines on a pseudo-terminal: no effect, no error
            self.assertFalse(port.dtr)

    def test_the_reason_is_in_the_text(self):
        with self.assertRaises(zserial.SerialException) as caught:
            zserial.Serial("/dev/zendrik-no-such-port")
        self.assertIn(automation.last_error().detail, str(caught.exception))
        self.assertIn("/dev/zendrik-no-such-port", str(caught.exception))
        with self.assertRaisesRegex(ValueError, "protocol 'loop' not known"):
            zserial.serial_for_url("loop://")
        with self.assertRaisesRegex(ValueError, "one flow control"):
            zserial.Serial(xonxoff=True, rtscts=True)

    def test_a_flood_is_held_back_by_the_line(self):
        # A device that sends faster than the script reads fills the line, not the memory of
        # the script: the port takes from the driver only what a read can use.
        sent = [0]
        stop = threading.Event()

        def flood():
            block = b"line of a flood\n" * 256
            try:
                while not stop.is_set():
                    sent[0] += os.write(self.line.controller, block)
            except OSError:  # the line closed
                pass
        with zserial.Serial("COM3", timeout=1) as port:
            feeder = threading.Thread(target=flood, daemon=True)
            feeder.start()
            for _ in range(2000):
                self.assertEqual(len(port.read(64)), 64)
            for _ in range(2000):
                self.assertEqual(port.readline(), b"line of a flood\n")
            stop.set()
            read = 2000 * 64 + 2000 * 16
            self.assertLess(sent[0] - read, 1 << 20, "the port took %d bytes more than were read" % (sent[0] - read))
        self.line.close()
        self.line = support.Line("COM3")  # the feeder may sit in a write on the old one
        feeder.join(5)

    def test_stop_bits_the_device_refuses(self):
        # One and a half stop bits exist only with five data bits: the open says why.
        with self.assertRaisesRegex(zserial.SerialException, "could not open port COM3: .+"):
            zserial.Serial("COM3", stopbits=zserial.STOPBITS_ONE_POINT_FIVE)


if __name__ == "__main__":
    unittest.main()
