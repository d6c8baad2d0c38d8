"""The message-box members and the parameter dialog on the headless desktop, driven by real
clicks through the window inspector."""

import ctypes
import os
import unittest

import server_support as support
from server_support import automation

MESSAGE, TEXT, CANCEL = 1000, 1001, 2
DEFAULT, TEXT1, TEXT2 = 1002, 1003, 1004


def can_unload_now():
    # The library is already loaded by the client runtime; this only finds it.
    library = ctypes.CDLL(support.MODULE, mode=os.RTLD_NOW | os.RTLD_NOLOAD)
    return library.DllCanUnloadNow()


class BoxTest(unittest.TestCase):
    progid = "V24Auto.Auto"

    def setUp(self):
        self.obj = automation.Dispatch(self.progid)
        self.pump = self.obj.ControlToWindows

    def tearDown(self):
        self.obj.close()

    def box(self, caption):
        return support.find_window(self.pump, caption)

    def click(self, caption, control_id):
        support.click(self.pump, self.box(caption).control(control_id))


class SimpleBoxTest(BoxTest):
    def test_open_poll_cancel_close(self):
        self.assertFalse(self.obj.IsMsgBoxButtonPressed())
        self.obj.MsgBoxSetMessage("Waiting for the modem")
        self.obj.MsgBoxSetCaption("Simple")
        self.obj.MsgBoxSetCancel("Stop")
        self.obj.MsgBoxOpen()
        box = self.box("Simple")
        self.assertTrue(box.visible)
        self.assertEqual((box.control(MESSAGE).text, box.control(TEXT).text, box.control(CANCEL).text),
                         ("Waiting for the modem", "", "Stop"))

        self.obj.MsgBoxSetMessage("Changed")
        self.obj.MsgBoxOpen()  # already open: nothing
        self.assertEqual(self.box("Simple").control(MESSAGE).text, "Waiting for the modem")
        self.assertEqual([w.text for w in support.windows(self.pump)].count("Simple"), 1)
        self.assertFalse(self.obj.IsMsgBoxButtonPressed())

        self.click("Simple", CANCEL)
        self.assertTrue(self.obj.IsMsgBoxButtonPressed())
        self.assertFalse(self.obj.IsMsgBoxButtonPressed())
        self.assertFalse(self.box("Simple").visible, "Cancel only hides the box")
        self.obj.MsgBoxOpen()
        self.assertFalse(self.box("Simple").visible, "a hidden box stays hidden until it is closed")

        self.obj.MsgBoxClose()
        self.assertIsNone(self.box("Simple"))
        self.obj.MsgBoxClose()
        self.obj.MsgBoxOpen()
        box = self.box("Simple")
        self.assertTrue(box.visible)
        self.assertEqual(box.control(MESSAGE).text, "Changed")

    def test_an_unread_cancel_is_forgotten_at_the_next_open(self):
        self.obj.MsgBoxSetCaption("Forgotten")
        self.obj.MsgBoxOpen()
        self.click("Forgotten", CANCEL)
        self.obj.MsgBoxClose()
        self.assertFalse(self.obj.IsMsgBoxButtonPressed(), "a closed box reports nothing")
        self.obj.MsgBoxOpen()
        self.assertFalse(self.obj.IsMsgBoxButtonPressed())

    def test_empty_texts_leave_blanks(self):
        self.obj.MsgBoxOpen()
        box = self.box("")
        self.assertIsNotNone(box)
        self.assertEqual((box.control(MESSAGE).text, box.control(CANCEL).text), ("", ""))
        support.click(self.pump, box.control(CANCEL))
        self.assertTrue(self.obj.IsMsgBoxButtonPressed())


class SecondLineTest(BoxTest):
    progid = "Zendrik.V24Auto2"

    def test_the_second_line_is_live_while_the_box_is_open(self):
        self.obj.MsgBoxSetText("dropped")
        self.obj.MsgBoxSetCaption("Live")
        self.obj.MsgBoxOpen()
        self.assertEqual(self.box("Live").control(TEXT).text, "")
        self.obj.MsgBoxSetText("12 %")
        self.assertEqual(self.box("Live").control(TEXT).text, "12 %")
        self.click("Live", CANCEL)
        self.obj.MsgBoxSetText("hidden")
        box = self.box("Live")
        self.assertFalse(box.visible)
        self.assertEqual(box.control(TEXT).text, "hidden")
        self.obj.MsgBoxClose()
        self.obj.MsgBoxOpen()
        self.assertEqual(self.box("Live").control(TEXT).text, "")


class TwoButtonBoxTest(BoxTest):
    progid = "Zendrik.V24Auto3"

    def set_texts(self, caption, text1="", text2="", default="", cancel=""):
        self.obj.ExtMsgBoxSetCaption(caption)
        self.obj.ExtMsgBoxSetText1(text1)
        self.obj.ExtMsgBoxSetText2(text2)
        self.obj.ExtMsgBoxSetDefButton(default)
        self.obj.ExtMsgBoxSetCancelButton(cancel)

    def texts(self, caption):
        box = self.box(caption)
        return tuple(box.control(i).text for i in (TEXT1, TEXT2, DEFAULT, CANCEL))

    def test_texts_and_a_second_open(self):
        self.set_texts("Two", "first", "second", "Retry", "Give up")
        self.obj.ExtMsgBoxOpen()
        self.assertEqual(self.texts("Two"), ("first", "second", "Retry", "Give up"))
        self.obj.ExtMsgBoxSetText1("new")
        self.obj.ExtMsgBoxOpen()
        self.assertEqual(self.texts("Two"), ("first", "second", "Retry", "Give up"))
        self.obj.ExtMsgBoxClose()
        self.obj.ExtMsgBoxOpen()
        self.assertEqual(self.texts("Two"), ("new", "second", "Retry", "Give up"))

    def test_default_button_latch_survives_closing(self):
        self.set_texts("Latch", default="Go")
        self.obj.ExtMsgBoxOpen()
        for _ in range(3):
            self.click("Latch", DEFAULT)
        self.assertTrue(self.obj.IsExtMsgBoxButtonDef())
        self.assertFalse(self.obj.IsExtMsgBoxButtonDef())
        self.assertTrue(self.box("Latch").visible, "the default button leaves the box shown")

        self.click("Latch", DEFAULT)
        self.obj.ExtMsgBoxClose()
        self.assertFalse(self.obj.IsExtMsgBoxButtonDef(), "a closed box answers False ...")
        self.obj.ExtMsgBoxOpen()
        self.assertTrue(self.obj.IsExtMsgBoxButtonDef(), "... and keeps the click for later")
        self.assertFalse(self.obj.IsExtMsgBoxButton())

    def test_cancel_hides_until_close(self):
        self.set_texts("Hide", text1="one")
        self.obj.ExtMsgBoxOpen()
        self.click("Hide", CANCEL)
        self.assertTrue(self.obj.IsExtMsgBoxButton())
        self.assertFalse(self.obj.IsExtMsgBoxButton())
        self.assertFalse(self.obj.IsExtMsgBoxButtonDef())
        self.obj.ExtMsgBoxOpen()
        self.assertFalse(self.box("Hide").visible)
        self.obj.ExtMsgBoxClose()
        self.assertIsNone(self.box("Hide"))
        self.obj.ExtMsgBoxClose()
        self.obj.ExtMsgBoxSetText1("two")
        self.obj.ExtMsgBoxOpen()
        self.assertTrue(self.box("Hide").visible)
        self.assertEqual(self.texts("Hide")[0], "two")

    def test_empty_texts_and_a_working_cancel(self):
        self.set_texts("Blank")
        self.obj.ExtMsgBoxOpen()
        self.assertEqual(self.texts("Blank"), ("", "", "", ""))
        self.click("Blank", CANCEL)
        self.assertTrue(self.obj.IsExtMsgBoxButton())

    def test_both_boxes_at_once(self):
        self.obj.MsgBoxSetCaption("Simple of three")
        self.set_texts("Two of three")
        self.obj.MsgBoxOpen()
        self.obj.ExtMsgBoxOpen()
        self.click("Simple of three", CANCEL)
        self.assertFalse(self.obj.IsExtMsgBoxButton())
        self.assertTrue(self.obj.IsMsgBoxButtonPressed())
        self.assertTrue(self.box("Two of three").visible)

    def test_releasing_the_object_removes_its_boxes(self):
        self.set_texts("Released")
        self.obj.ExtMsgBoxOpen()
        self.obj.MsgBoxSetCaption("Released too")
        self.obj.MsgBoxOpen()
        self.assertEqual(can_unload_now(), 1)
        self.obj.close()
        with automation.Dispatch("V24Auto.Auto") as other:
            captions = [w.text for w in support.windows(other.ControlToWindows)]
            self.assertNotIn("Released", captions)
            self.assertNotIn("Released too", captions)
        self.assertEqual(can_unload_now(), 0)


class ParameterDialogTest(unittest.TestCase):
    KEYS = ["Port", "Baudrate", "Parity", "Size", "Stopbits", "Handshake", "Receive Buffer",
            "Transmit Buffer"]

    def run_dialog(self, *control_ids):
        def work():
            window = support.wait_for_window("Data transfer")
            for control_id in control_ids:
                support.click_from_helper(window.control(control_id))
        helper = support.Helper(work)
        helper.start()
        with automation.Dispatch("V24Auto.Auto") as port:
            result = port.ParameterDialog()
        helper.join(30)
        self.assertIsNone(helper.error)
        return result

    def values(self):
        lines = support.read_profile().splitlines()
        return [tuple(line.split("=", 1)) for line in lines if "=" in line]

    def test_ok_writes_all_eight_keys(self):
        support.remove_profile()
        self.assertTrue(self.run_dialog(1))
        self.assertEqual([key for key, _ in self.values()], self.KEYS, "written in this order")

        # Values outside the dialog's tables come back as defaults; the queues pass through.
        support.write_profile("zendrik.ini", "[Zendrik]\nBaudrate=38400\nParity=3\nReceive Buffer=4096\n")
        self.assertTrue(self.run_dialog(16007, 16017, 1))  # 19200 bit/s, DTR/DSR, OK
        self.assertEqual(dict(self.values()), {
            "Port": "1", "Baudrate": "19200", "Parity": "0", "Size": "8", "Stopbits": "0",
            "Handshake": "3", "Receive Buffer": "4096", "Transmit Buffer": "100"})

    def test_cancel_leaves_the_profile_alone(self):
        support.write_profile("zendrik.ini", "[Zendrik]\nBaudrate=2400\n")
        self.assertFalse(self.run_dialog(16007, 2))
        self.assertEqual(support.read_profile(), "[Zendrik]\nBaudrate=2400\n")


if __name__ == "__main__":
    unittest.main()
