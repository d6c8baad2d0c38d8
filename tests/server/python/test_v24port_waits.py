"""What a blocked Zendrik.V24Port wait does for the rest of the script: a box of the classic
classes on the same thread answers a click while a Read waits, and a silent line costs the
waiting process no processor time."""

import resource
import time
import unittest

import server_support as support
from server_support import automation

CANCEL = 2


def open_port(path, read_timeout):
    port = automation.Dispatch("Zendrik.V24Port")
    port.Port = path
    port.ReadTimeout = read_timeout
    if not port.Open():
        raise AssertionError("cannot open %s: %r" % (path, automation.last_error()))
    return port


class WaitTest(unittest.TestCase):
    def setUp(self):
        self.line = support.Line(com=None)

    def tearDown(self):
        self.line.close()


class BoxDuringReadTest(WaitTest):
    def test_a_click_during_a_blocked_read_reaches_the_box(self):
        box = automation.Dispatch("V24Auto.Auto")
        box.MsgBoxSetCaption("Waiting in Read")
        box.MsgBoxOpen()

        def work():
            try:
                # The inspector is answered only by a thread that dispatches its messages: the
                # box is found and clicked only if the Read below does.
                window = support.wait_for_window("Waiting in Read")
                support.click_from_helper(window.control(CANCEL))
                support.wait_for_window("Waiting in Read", visible=False)  # Cancel was handled
            finally:
                self.line.send(b"!")  # ends the read either way

        with open_port(self.line.path, 60000) as port:
            helper = support.Helper(work)
            helper.start()
            data = port.Read(1)
            status = port.ReadStatus
            port.Close()
        helper.join(30)
        self.assertIsNone(helper.error)
        self.assertEqual((data, status), (b"!", 0))
        self.assertTrue(box.IsMsgBoxButtonPressed(), "the box reports the click made during the read")
        box.MsgBoxClose()
        box.close()


def processor_seconds():
    usage = resource.getrusage(resource.RUSAGE_SELF)  # every thread: a helper thread may not spin
    return usage.ru_utime + usage.ru_stime


class IdleWaitTest(WaitTest):
    WAIT_MS = 2000

    def test_waits_on_a_silent_line_cost_no_processor_time(self):
        with open_port(self.line.path, self.WAIT_MS) as port, automation.Dispatch("V24Auto.Auto") as box:
            def with_windows():
                # Windows to keep alive must not make the wait look at them in a loop.
                box.MsgBoxSetCaption("Idle")
                box.MsgBoxOpen()
                self.assertTrue(port.ShowMonitor())
                return port.WaitForInput(self.WAIT_MS)

            waits = (("Read", lambda: port.Read(1), b""),
                     ("WaitForInput with a box and the monitor", with_windows, False))
            for name, wait, silent_result in waits:
                with self.subTest(name):
                    cpu, start = processor_seconds(), time.monotonic()
                    result = wait()
                    cpu, elapsed = processor_seconds() - cpu, time.monotonic() - start
                    self.assertEqual(result, silent_result)
                    self.assertGreaterEqual(elapsed, self.WAIT_MS / 1000 * 0.95, "it waited")
                    self.assertLess(cpu, 0.02 * elapsed,
                                    "%s used %.1f ms of processor time in %.2f s" % (name, cpu * 1e3, elapsed))
            port.CloseMonitor()
            box.MsgBoxClose()
            port.Close()

if __name__ == "__main__":
    unittest.main()
