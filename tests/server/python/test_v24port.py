"""The port class from Python: bytes in as byte arrays and out as bytes, a refused put as an
OverflowError, and bytes refused by a member whose parameter is a text."""

import threading
import time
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

    def test_help_describes_this_class(self):
        # ParameterDialog is a member of the classic classes too; help shows this class's row.
        self.assertIn("without writing the profile", self.port.ParameterDialog.__doc__)
        self.assertIn("ReadStatus: property, read only, 32-bit integer", type(self.port).__doc__)

    def test_cancel_read_from_another_thread(self):
        # The foreign call lets go of the interpreter while it waits, so another thread runs;
        # it cancels once the reading thread sits in its poll.
        self.port.ReadTimeout = -1
        reader = threading.get_native_id()
        errors = []

        def cancel():
            try:
                while not support.in_poll(reader):
                    time.sleep(0)
                self.port.CancelRead()
            except Exception as error:  # reported below
                errors.append(error)
        self.line.send_queued(b"ab")
        canceller = threading.Thread(target=cancel)
        canceller.start()
        self.assertEqual(self.port.Read(10), b"ab")  # what came before the cancel is kept
        canceller.join()
        self.assertEqual(errors, [])
        self.assertEqual(self.port.ReadStatus, 3)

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


class V24PortWindowTest(unittest.TestCase):
    """Windows of the script's thread stay alive during a blocked read; the monitor and the
    parameter dialog work on the object's own settings."""

    def setUp(self):
        support.remove_profile()
        self.line = support.Line()
        self.port = automation.Dispatch("Zendrik.V24Port")
        self.port.Port = self.line.path

    def tearDown(self):
        self.port.close()
        self.line.close()

    def test_a_box_answers_a_click_during_a_blocked_read(self):
        self.assertTrue(self.port.Open())
        self.port.ReadTimeout = 60000  # a helper that fails still ends the read
        with automation.Dispatch("V24Auto.Auto") as old:
            old.MsgBoxSetCaption("Waiting")
            old.MsgBoxOpen()

            def work():
                try:
                    support.click_from_helper(support.wait_for_window("Waiting").control(2))
                    # Delivered is not handled: the byte goes only once Cancel hid the box, or
                    # the read could end before the click was dispatched.
                    support.wait_for_window("Waiting", visible=False)
                finally:
                    self.line.send(b"!")
            helper = support.Helper(work)
            helper.start()
            self.assertEqual(self.port.Read(1), b"!")
            helper.join(30)
            self.assertIsNone(helper.error)
            # No pumping since: the press was handled while the read waited.
            self.assertTrue(old.IsMsgBoxButtonPressed())

    def test_the_monitor_shows_the_object_own_traffic(self):
        self.assertTrue(self.port.Open())
        self.assertTrue(self.port.ShowMonitor())
        window = support.wait_for_window(self.line.path + " traffic")
        self.assertTrue(window.visible)
        self.assertEqual(self.port.Write(b"hi"), 2)
        self.port.CloseMonitor()

    def test_zendrik_monitor_shows_a_monitor_at_open(self):
        import os
        os.environ["ZENDRIK_MONITOR"] = "COM2"
        try:
            self.port.Port = "COM2"
            self.assertTrue(self.port.Open())
            self.assertTrue(support.wait_for_window("COM2 traffic").visible)
        finally:
            del os.environ["ZENDRIK_MONITOR"]
        self.port.Close()  # and the monitor with it

    def run_dialog(self, *control_ids):
        def work():
            window = support.wait_for_window("Data transfer")
            for control_id in control_ids:
                support.click_from_helper(window.control(control_id))
        helper = support.Helper(work)
        helper.start()
        result = self.port.ParameterDialog()
        helper.join(30)
        self.assertIsNone(helper.error)
        return result

    def test_the_dialog_keeps_what_it_has_no_button_for(self):
        self.port.BaudRate = 115200
        self.port.Parity = 4
        self.assertTrue(self.run_dialog(1))  # OK at once
        self.assertEqual((self.port.BaudRate, self.port.Parity, self.port.Port), (115200, 4, self.line.path))
        self.assertTrue(self.run_dialog(16007, 16020, 1))  # 19200 bit/s, COM2, OK
        self.assertEqual((self.port.BaudRate, self.port.Parity, self.port.Port), (19200, 4, "COM2"))
        self.assertIsNone(support.read_profile(), "the profile is not written")
        self.assertFalse(self.run_dialog(16006, 2))  # Cancel
        self.assertEqual(self.port.BaudRate, 19200)


if __name__ == "__main__":
    unittest.main()
