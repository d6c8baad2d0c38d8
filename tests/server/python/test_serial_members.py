"""The serial members of the three classes, checked on the other end of the line."""

import unittest

import server_support as support
from server_support import automation

PROGIDS = ("V24Auto.Auto", "Zendrik.V24Auto2", "Zendrik.V24Auto3")


class OpenPortTest(unittest.TestCase):
    def setUp(self):
        support.remove_profile()
        self.line = support.Line()
        self.port = automation.Dispatch("V24Auto.Auto")
        self.assertTrue(self.port.OpenPort())

    def tearDown(self):
        self.port.close()
        self.line.close()


class SendTest(OpenPortTest):
    def test_bytes_on_the_wire(self):
        cases = [
            ("SendChar", 65, b"A"),
            ("SendChar", 321, b"A"),  # low 8 bits
            ("SendChar", -1, b"\xff"),
            ("SendChar", 0, b"\x00"),
            ("SendStr", "Hello", b"Hello"),
            ("SendStr", "", b""),
            ("SendStr", "caf\u00e9", b"caf\xe9"),  # ANSI, no OEM conversion
            ("SendStrCrLf", "X", b"X\n\r"),  # line feed first, then carriage return
            ("SendStrCrLf", "", b"\n\r"),
        ]
        for member, argument, expected in cases:
            with self.subTest(member=member, argument=argument):
                self.assertIsNone(getattr(self.port, member)(argument))
                self.assertEqual(self.line.receive(len(expected)) if expected else self.line.drain(), expected)
                self.assertEqual(self.line.drain(), b"")

    def test_every_class_sends(self):
        self.port.close()
        for progid in PROGIDS:
            with self.subTest(progid=progid), automation.Dispatch(progid) as port:
                self.assertTrue(port.OpenPort())
                port.SendStrCrLf(progid)
                expected = progid.encode() + b"\n\r"
                self.assertEqual(self.line.receive(len(expected)), expected)


class ReceiveTest(OpenPortTest):
    def test_nothing_queued(self):
        self.assertIsNone(self.port.ReceiveBuffer)
        self.port.ReceiveBuffer = "kept"
        self.assertFalse(self.port.IsStringAvailable())
        self.assertEqual(self.port.ReceiveBuffer, "kept")
        self.assertFalse(self.port.IsCharAvailable())
        self.assertEqual(self.port.ReadChar(), -3)

    def test_strings_are_read_in_slices_of_1023(self):
        data = bytes(0x41 + i % 26 for i in range(2000))
        self.assertEqual(self.line.send_queued(data), 2000)
        self.assertTrue(self.port.IsStringAvailable())
        self.assertEqual(self.port.ReceiveBuffer, data[:1023].decode())
        self.assertTrue(self.port.IsStringAvailable())
        self.assertEqual(self.port.ReceiveBuffer, data[1023:].decode())
        self.assertFalse(self.port.IsStringAvailable())

    def test_a_nul_ends_the_text_but_every_byte_is_consumed(self):
        cases = [(b"AB\x00CD", "AB"), (b"\x00XY", ""), (b"caf\xe9\x81", "caf\u00e9\x81")]
        for data, text in cases:
            with self.subTest(data=data):
                self.line.send_queued(data)
                self.assertTrue(self.port.IsStringAvailable())
                self.assertEqual(self.port.ReceiveBuffer, text)
                self.assertEqual(self.line.queued(), 0)

    def test_read_char_converts_from_oem_to_ansi(self):
        cases = [(b"A", 65), (b"\x81", 252), (b"\xe6", 181), (b"\x00", 0), (b"\x9b", 248)]
        for data, expected in cases:
            with self.subTest(data=data):
                self.line.send_queued(data)
                self.assertTrue(self.port.IsCharAvailable())
                self.assertEqual(self.line.queued(), 1, "IsCharAvailable reads nothing")
                self.assertEqual(self.port.ReadChar(), expected)
        self.assertEqual(self.port.ReadChar(), -3)

    def test_looking_at_a_method_runs_nothing(self):
        self.line.send_queued(b"Z")
        method = self.port.ReadChar
        self.assertTrue(hasattr(self.port, "ClosePort"))
        self.assertEqual(self.line.queued(), 1)
        self.assertEqual(method(), ord("Z"))

    def test_clear_receive_buffer_takes_at_most_100(self):
        self.assertEqual(self.line.send_queued(bytes(250)), 250)
        self.port.ReceiveBuffer = "kept"
        self.port.ClearReceiveBuffer()
        self.assertEqual(self.line.queued(), 150)
        self.assertEqual(self.port.ReceiveBuffer, "kept")
        self.port.ClearReceiveBuffer()
        self.port.ClearReceiveBuffer()
        self.assertEqual(self.line.queued(), 0)
        self.port.ClearReceiveBuffer()

    def test_receive_buffer_keeps_a_copy_of_any_value(self):
        for value in ("text", 42, 2.5, True, None):
            with self.subTest(value=value):
                self.port.ReceiveBuffer = value
                self.assertEqual(self.port.ReceiveBuffer, value)


class PortStateTest(unittest.TestCase):
    def setUp(self):
        support.remove_profile()
        self.line = support.Line()

    def tearDown(self):
        self.line.close()

    def test_a_closed_port_does_nothing(self):
        for progid in PROGIDS:
            with self.subTest(progid=progid), automation.Dispatch(progid) as port:
                self.line.send_queued(b"xyz")
                for opened in (False, True):
                    if opened:  # after OpenPort and ClosePort
                        self.assertTrue(port.OpenPort())
                        port.ClosePort()
                    port.SendChar(65)
                    port.SendStr("A")
                    port.SendStrCrLf("A")
                    port.ClosePort()
                    port.ClearReceiveBuffer()
                    self.assertFalse(port.IsStringAvailable())
                    self.assertFalse(port.IsCharAvailable())
                    self.assertEqual(port.ReadChar(), -4)
                    self.assertIsNone(port.ReceiveBuffer)
                self.assertEqual(self.line.drain(), b"")

    def test_open_port_twice_reopens_and_purges(self):
        with automation.Dispatch("V24Auto.Auto") as port:
            self.assertTrue(port.OpenPort())
            self.line.send_queued(b"old")
            self.assertTrue(port.OpenPort())
            self.assertFalse(port.IsCharAvailable())
            self.line.send_queued(b"n")
            self.assertEqual(port.ReadChar(), ord("n"))

    def test_a_port_held_elsewhere_does_not_open(self):
        with automation.Dispatch("V24Auto.Auto") as holder, automation.Dispatch("Zendrik.V24Auto3") as port:
            self.assertTrue(holder.OpenPort())
            self.assertFalse(port.OpenPort())
            self.assertEqual(port.ReadChar(), -4)
            port.SendChar(65)
            self.assertEqual(self.line.drain(), b"")

    def test_releasing_an_object_closes_its_port(self):
        port = automation.Dispatch("Zendrik.V24Auto2")
        self.assertTrue(port.OpenPort())
        port.close()
        with automation.Dispatch("V24Auto.Auto") as other:
            self.assertTrue(other.OpenPort())

    def test_a_port_that_names_no_device(self):
        support.write_profile("zendrik.ini", "[Zendrik]\nPort=7\n")
        with automation.Dispatch("V24Auto.Auto") as port:
            self.assertFalse(port.OpenPort())
            self.assertEqual(port.ReadChar(), -4)

    def test_the_profile_chooses_the_port(self):
        support.write_profile("zendrik.ini", "[Zendrik]\nPort=0\n")
        com1 = support.Line("COM1")  # rewrites ports.ini: COM2 is no longer mapped
        try:
            with automation.Dispatch("V24Auto.Auto") as port:
                self.assertTrue(port.OpenPort())
                port.SendChar(49)
                self.assertEqual(com1.receive(1), b"1")
        finally:
            com1.close()


class VersionTest(unittest.TestCase):
    def test_get_version(self):
        for progid in PROGIDS:
            with self.subTest(progid=progid), automation.Dispatch(progid) as port:
                self.assertEqual(port.GetVersion(), 1.5)

    def test_a_held_method_keeps_its_object_and_a_closed_object_refuses(self):
        version = automation.Dispatch("V24Auto.Auto").GetVersion
        self.assertEqual(version(), 1.5)
        port = version.__self__
        port.close()
        with self.assertRaises(ValueError):
            version()
        with self.assertRaises(ValueError):
            port.GetVersion()


class RefusedCallTest(unittest.TestCase):
    def test_bad_arguments_raise_and_run_nothing(self):
        support.remove_profile()
        line = support.Line()
        try:
            with automation.Dispatch("V24Auto.Auto") as port:
                self.assertTrue(port.OpenPort())
                cases = [("SendChar", (), 0x8002000E), ("SendChar", ("A",), 0x80020005),
                         ("SendChar", (70000,), 0x8002000A), ("SendStr", (None, 1), 0x8002000E),
                         ("GetVersion", (1,), 0x8002000E)]
                for member, args, hresult in cases:
                    with self.subTest(member=member, args=args):
                        with self.assertRaises(automation.AutomationError) as caught:
                            getattr(port, member)(*args)
                        self.assertEqual(caught.exception.hresult, hresult)
                self.assertEqual(line.drain(), b"")
                with self.assertRaises(AttributeError):
                    port.MsgBoxSetText("only from V24Auto2 on")
        finally:
            line.close()


if __name__ == "__main__":
    unittest.main()
