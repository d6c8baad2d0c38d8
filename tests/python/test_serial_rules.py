"""The pure rules of automation.serial, without any device: time-outs in seconds to the
object's milliseconds, port names and URLs, flow control and what write takes."""

import unittest

import automation_support  # noqa: F401  (a private configuration home)
from automation.serial import SerialException
from automation.serial import _settings as rules


class RulesTest(unittest.TestCase):
    def test_milliseconds(self):
        for seconds, ms in ((None, -1), (0, 0), (0.0, 0), (0.0001, 1), (0.001, 1), (0.0015, 2), (0.5, 500),
                            (2, 2000), (10**7, -1), (2**31 / 1000, -1)):
            with self.subTest(seconds=seconds):
                self.assertEqual(rules.milliseconds(seconds), ms)

    def test_port_names(self):
        for given, name in (("COM1", "COM1"), ("/dev/ttyUSB0", "/dev/ttyUSB0"),
                            ("rfc2217://host:2217", "rfc2217://host:2217"),
                            ("RFC2217://10.0.0.1:7000?ign_set_control&logging=debug", "rfc2217://10.0.0.1:7000"),
                            ("socket://[::1]:4000", "socket://[::1]:4000"),
                            ("socket://localhost:1/", "socket://localhost:1")):
            with self.subTest(given=given):
                self.assertEqual(rules.port_name(given), name)
        for given, error in (("loop://", ValueError), ("spy:///dev/ttyUSB0", ValueError), (7, ValueError),
                             ("rfc2217://host", SerialException), ("rfc2217://:80", SerialException),
                             ("socket://host:99999", SerialException), ("socket://host:x", SerialException),
                             ("socket://host:1?poll_modem", SerialException),
                             ("rfc2217://host:1/path", SerialException)):
            with self.subTest(given=given):
                with self.assertRaises(error):
                    rules.port_name(given)

    def test_flow_control(self):
        self.assertEqual(rules.handshake(False, False, False), rules.HANDSHAKE_NONE)
        for flags, code in (((True, False, False), rules.HANDSHAKE_XONXOFF),
                            ((False, True, False), rules.HANDSHAKE_RTSCTS),
                            ((False, False, True), rules.HANDSHAKE_DTRDSR)):
            self.assertEqual(rules.handshake(*flags), code)
            self.assertEqual(rules.flags(code), flags)
        with self.assertRaises(ValueError):
            rules.handshake(False, True, True)

    def test_write_takes_bytes_not_text(self):
        self.assertEqual(rules.to_bytes(bytearray(b"ab")), b"ab")
        self.assertEqual(rules.to_bytes([0, 255]), b"\0\xff")
        with self.assertRaises(TypeError):
            rules.to_bytes("ab")
        with self.assertRaises(ValueError):
            rules.to_bytes([256])

    def test_settings(self):
        self.assertEqual(rules.baudrate(9600.7), 9600)
        for check, bad in ((rules.baudrate, "fast"), (rules.baudrate, -1), (rules.bytesize, 4),
                           (rules.parity, "n"), (rules.stopbits, 1.4), (rules.timeout, "1"),
                           (rules.timeout, -0.1)):
            with self.subTest(check=check.__name__, bad=bad):
                with self.assertRaises(ValueError):
                    check(bad)


if __name__ == "__main__":
    unittest.main()
