"""Zendrik.V24Port on network ports served by real servers: every byte value through ser2net
(raw TCP and RFC 2217, 0xFF being the telnet escape), and the control lines through
pyserial's example RFC 2217 server on its loop port, where RTS comes back as CTS and DTR as
DSR."""

import tempfile
import time
import unittest

import server_support as support
from server_support import automation

ALL_BYTES = bytes(range(256))


def serve(test, raw=False):
    """A ser2net route that goes away with the test, also when its set-up fails."""
    folder = tempfile.TemporaryDirectory(prefix="zendrik-v24port-net-")
    test.addCleanup(folder.cleanup)
    route = support.Ser2netRoute(folder.name, raw=raw)
    test.addCleanup(route.close)
    return route


def open_port(test, url, attempts=100):
    """A V24Port opened on `url`, closed with the test; a server still closing the previous
    client turns it away."""
    port = automation.Dispatch("Zendrik.V24Port")
    test.addCleanup(port.close)
    test.addCleanup(port.Close)
    port.Port = url
    port.ReadTimeout = 2000
    for _ in range(attempts):
        if port.Open():
            return port
        time.sleep(0.02)
    raise AssertionError("cannot open %s: %r" % (url, automation.last_error()))


def eventually(read, wanted, timeout=5.0):
    """Reads a property until it shows `wanted`: a server reports line changes when it looks."""
    deadline = time.monotonic() + timeout
    value = read()
    while value != wanted and time.monotonic() < deadline:
        time.sleep(0.02)
        value = read()
    return value


class Ser2netBytesTest(unittest.TestCase):
    raw = False

    def setUp(self):
        self.route = serve(self, raw=self.raw)
        self.port = open_port(self, self.route.url())

    def test_every_byte_value_both_ways(self):
        block = ALL_BYTES * 64  # 16 KiB: escapes land at segment edges too
        self.assertEqual(self.port.Write(block), len(block))
        self.assertEqual(self.route.receive(len(block), timeout=10), block)

        self.route.send(block)
        self.port.ReadTimeout = 10000
        self.assertEqual(self.port.Read(len(block)), block)
        self.assertEqual(self.port.ReadStatus, 0)
        self.assertEqual(self.port.Device, self.route.url())

    def test_terminator_after_escaped_bytes(self):
        self.route.send(b"\xff\xff\r\x00\n\xffrest")
        self.assertEqual(self.port.ReadUntil(b"\n"), b"\xff\xff\r\x00\n")
        self.assertEqual(self.port.ReadUntil(b"\xff"), b"\xff")
        self.assertEqual(self.port.Read(4), b"rest")


class Ser2netRawBytesTest(Ser2netBytesTest):
    raw = True


class Ser2netLinesTest(unittest.TestCase):
    """ser2net on a pseudo-terminal: the device has no modem lines, and ser2net does not answer
    a SET-CONTROL it cannot carry out. The port must neither hang nor lose its byte stream."""

    def setUp(self):
        self.route = serve(self)
        self.port = open_port(self, self.route.url())

    def test_lines_and_break_leave_the_stream_whole(self):
        self.port.Dtr = False
        self.port.Rts = False
        self.port.Break = True
        self.port.Break = False
        self.port.SendBreak(50)
        self.assertEqual((self.port.Cts, self.port.Dsr, self.port.Ring), (False, False, False))
        self.assertTrue(self.port.Connected)

        self.assertEqual(self.port.Write(b"\xff\x00after"), 7)
        self.assertEqual(self.route.receive(7), b"\xff\x00after")
        self.route.send(b"\xffback")
        self.assertEqual(self.port.Read(5), b"\xffback")
        self.assertEqual(self.port.LineErrors, 0)


class Ser2netGoneTest(unittest.TestCase):
    def setUp(self):
        self.route = serve(self)
        self.port = open_port(self, self.route.url())

    def test_lost_link_then_reopened_with_the_server(self):
        self.port.AutoReopen = True
        self.route.stop()
        # Found at a member call: the read ends with "port lost", not at its time-out.
        self.port.ReadTimeout = 5000
        self.assertEqual(self.port.Read(1), b"")
        self.assertEqual(self.port.ReadStatus, 2)
        self.assertFalse(self.port.Connected)
        self.assertTrue(self.port.IsOpen)

        self.route.start()
        self.assertTrue(eventually(lambda: self.port.Connected, True))
        self.assertEqual(self.port.Write(b"\xffback"), 5)
        self.assertEqual(self.route.receive(5), b"\xffback")


class LoopServerLinesTest(unittest.TestCase):
    def setUp(self):
        self.server = support.LoopRfc2217Server()
        self.addCleanup(self.server.close)
        self.port = open_port(self, self.server.url())

    def test_rts_shows_as_cts_and_dtr_as_dsr(self):
        self.assertTrue(eventually(lambda: self.port.CarrierDetect, True))
        self.assertFalse(self.port.Ring)
        for rts, dtr in ((True, False), (False, True), (True, True), (False, False)):
            with self.subTest(rts=rts, dtr=dtr):
                self.port.Rts = rts
                self.port.Dtr = dtr
                self.assertEqual(self.port.Rts, rts)
                self.assertEqual(self.port.Dtr, dtr)
                lines = eventually(lambda: (self.port.Cts, self.port.Dsr), (rts, dtr))
                self.assertEqual(lines, (rts, dtr))
        self.assertEqual(self.port.LineErrors, 0)

    def test_bytes_come_back_after_a_break(self):
        self.port.Break = True
        self.port.Break = False
        self.port.SendBreak(20)
        block = ALL_BYTES * 4
        self.assertEqual(self.port.Write(block), len(block))
        self.assertEqual(self.port.Read(len(block)), block)
        self.assertEqual(self.port.ReadStatus, 0)


if __name__ == "__main__":
    unittest.main()
