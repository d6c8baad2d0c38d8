"""The port class from Python: bytes in as byte arrays and out as bytes, a refused put as an
OverflowError, and bytes refused by a member whose parameter is a text."""

import unittest

import server_support as support
from server_support import automation

ALL = bytes(range(256))


class V24PortTest(unittest.TestCase):
    def setUp(self):
        support.remove_profile()
        self.line = support.Line()
        self.port = automation.Dispatch("Zendrik.V24Port")
        self.port.Port = self.line.path
        self.assertTrue(self.port.Open())

    def tearDown(self):
        self.port.close()
        self.line.close()

    def test_bytes_both_ways(self):
        for data in (ALL, bytearray(b"\0\r\n\xff"), memoryview(b"view"), b""):
            with self.subTest(data=bytes(data)[:8]):
                self.assertEqual(self.port.Write(data), len(data))
                self.assertEqual(self.line.receive(len(data)) if data else self.line.drain(), bytes(data))
        self.line.send(ALL)
        self.assertEqual(self.port.Read(256), ALL)
        self.assertEqual(self.port.ReadStatus, 0)
        self.line.send(b"one\r\ntwo")
        self.assertEqual(self.port.ReadUntil(b"\r\n"), b"one\r\n")
        self.port.ReadTimeout = 50
        self.assertEqual(self.port.ReadUntil(), b"two")  # no LF by the time-out
        self.assertEqual(self.port.ReadStatus, 1)

    def test_refusals(self):
        with self.assertRaises(OverflowError) as caught:
            self.port.DataBits = 9
        self.assertIsInstance(caught.exception, automation.AutomationError)
        self.assertEqual(self.port.DataBits, 8)
        with self.assertRaisesRegex(automation.AutomationError, "DISP_E_MEMBERNOTFOUND"):
            self.port.Cts = True  # read only
        # A text parameter does not take bytes: their UTF-16 reading is never what a script means.
        with automation.Dispatch("V24Auto.Auto") as old:
            with self.assertRaisesRegex(TypeError, "cannot pass a bytes"):
                old.SendStr(b"ATZ")
        self.port.Close()
        self.assertEqual(self.port.Write(b"x"), -1)
        self.assertIn("not open", automation.last_error().detail)


if __name__ == "__main__":
    unittest.main()
