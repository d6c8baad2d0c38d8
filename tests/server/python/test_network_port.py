"""A port mapped to a real ser2net on loopback drives a script unchanged: bytes both ways with
0xFF, the line settings of the profile on the far line, a busy port, and the server going
away and coming back."""

import os
import tempfile
import termios
import time
import unittest

import server_support as support
from server_support import automation


def open_when_free(port, attempts=100):
    """ser2net turns a client away while it still closes the previous one."""
    for _ in range(attempts):
        if port.OpenPort():
            return True
        time.sleep(0.02)
    return False


class NetworkPortTest(unittest.TestCase):
    raw = False

    def setUp(self):
        support.remove_profile()
        self.folder = tempfile.TemporaryDirectory(prefix="zendrik-net-")
        self.route = support.Ser2netRoute(self.folder.name, raw=self.raw)
        self.route.map("COM2")
        self.port = automation.Dispatch("V24Auto.Auto")

    def tearDown(self):
        self.port.close()
        self.route.close()
        self.folder.cleanup()

    def read_all(self, count, timeout=2.0):
        text = ""
        deadline = time.monotonic() + timeout
        while len(text) < count and time.monotonic() < deadline:
            if self.port.IsStringAvailable():
                text += self.port.ReceiveBuffer
        return text

    def test_script_runs_unchanged(self):
        # The profile's 19200 baud reaches the far line through RFC 2217 (raw: ser2net's 9600).
        support.write_profile("zendrik.ini", "[Zendrik]\nBaudrate=19200\n")
        self.port = automation.Dispatch("V24Auto.Auto")
        self.assertTrue(self.port.OpenPort())
        speed = termios.tcgetattr(self.route.device)[4]
        self.assertEqual(speed, termios.B9600 if self.raw else termios.B19200)

        self.port.SendStr("caf\u00e9 \u00ff\u00ff!")
        self.assertEqual(self.route.receive(9), b"caf\xe9 \xff\xff!")
        os.write(self.route.controller, b"\xff\xffok\r\n")  # (a NUL would end the buffer's text)
        self.assertEqual(self.read_all(6), "\u00ff\u00ffok\r\n")
        self.port.ClosePort()

    def test_busy_then_free(self):
        self.assertTrue(self.port.OpenPort())
        other = automation.Dispatch("V24Auto.Auto")
        self.assertFalse(other.OpenPort())
        self.port.ClosePort()
        self.assertTrue(open_when_free(other))
        other.ClosePort()
        other.close()

    def test_server_going_away_and_back(self):
        self.assertTrue(self.port.OpenPort())
        self.route.stop()
        # Nothing hangs: reads find nothing, sends are refused at once.
        start = time.monotonic()
        self.assertFalse(self.port.IsCharAvailable())
        self.assertEqual(self.port.ReadChar(), -3)
        self.port.SendStr("lost")
        self.assertLess(time.monotonic() - start, 2.0)
        self.port.ClosePort()
        self.route.start()
        self.assertTrue(open_when_free(self.port))
        self.port.SendStr("back")
        self.assertEqual(self.route.receive(4), b"back")


class RawNetworkPortTest(NetworkPortTest):
    raw = True


if __name__ == "__main__":
    unittest.main()
