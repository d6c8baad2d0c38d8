"""The library's windows on a real X server: boxes, the parameter dialog, the launcher and the
monitor shown by the X11 presenter, worked by real input from xdotool, with no window manager
or under openbox (ZENDRIK_X11_WM), and pictured from the X server."""

import os
import signal
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest

import x11_support as xs  # first: starts the X server and names it in DISPLAY
import server_support as support
import inspector_listing
from server_support import automation

WM = xs.WM
MESSAGE, CANCEL, OK = 1000, 2, 1
DEFAULT = 1002
BAUD_19200, DTR_DSR = 16007, 16017
RED, BLUE = 0xB00000, 0x0000A0  # the monitor's received and sent colours

def layout(output, caption):
    """The window rectangle of the shown window titled `caption` and its controls' rectangles."""
    window = inspector_listing.find(inspector_listing.parse_list(output), caption)
    if not window:
        return None, {}
    return window.rect, {control_id: control.rect for control_id, control in window.controls.items()}


def library_layout(pump, caption):
    code, output = support.inspect(pump, "list")
    return layout(output, caption) if code == 0 else (None, {})


class Shown:
    """A window of the library as the X server shows it."""

    def __init__(self, caption, pump, socket_layout=None, server=None):
        self.pump = pump
        self.server = server
        self.xid = xs.find_x_window(caption, pump, server)
        assert self.xid, "no X window titled %r" % caption
        get = socket_layout or (lambda: library_layout(pump, caption))
        self.rect, self.controls = xs.wait_until(lambda: (lambda r: r if r[0] else None)(get()), pump)
        self.place = xs.Placement(self.xid, self.rect, server)

    def click(self, control_id, repeat=1):
        xs.click(self.xid, self.place.centre_of(self.controls[control_id]), self.pump, repeat, self.server)


class Boxes(unittest.TestCase):
    def setUp(self):
        self.obj = automation.Dispatch("V24Auto.Auto")
        self.pump = self.obj.ControlToWindows

    def tearDown(self):
        self.obj.close()

    def test_message_box_clicked_reports_once(self):
        self.obj.MsgBoxSetMessage("Waiting for the modem")
        self.obj.MsgBoxSetCaption("X11 box")
        self.obj.MsgBoxSetCancel("Stop")
        self.obj.MsgBoxOpen()
        box = Shown("X11 box", self.pump)
        xs.shot(box.xid, "x11_%s_message_box" % WM)
        box.click(CANCEL)
        self.assertTrue(xs.wait_until(self.obj.IsMsgBoxButtonPressed, self.pump), "the click arrived")
        self.assertFalse(self.obj.IsMsgBoxButtonPressed(), "reported once")

    def test_two_button_box_reports_each_button(self):
        self.obj.close()
        self.obj = automation.Dispatch("Zendrik.V24Auto3")
        self.pump = self.obj.ControlToWindows
        for control_id, pressed in ((DEFAULT, "IsExtMsgBoxButtonDef"), (CANCEL, "IsExtMsgBoxButton")):
            with self.subTest(pressed):
                self.obj.ExtMsgBoxSetCaption("X11 two buttons")
                self.obj.ExtMsgBoxSetText1("First line")
                self.obj.ExtMsgBoxSetText2("Second line")
                self.obj.ExtMsgBoxSetDefButton("Retry")
                self.obj.ExtMsgBoxSetCancelButton("Cancel")
                self.obj.ExtMsgBoxOpen()
                box = Shown("X11 two buttons", self.pump)
                if control_id == DEFAULT:
                    xs.shot(box.xid, "x11_%s_two_button_box" % WM)
                box.click(control_id)
                self.assertTrue(xs.wait_until(getattr(self.obj, pressed), self.pump))
                self.assertFalse(getattr(self.obj, pressed)())
                self.obj.ExtMsgBoxClose()

    def test_client_area_is_the_windows_own_pixels(self):
        # The X window shows the part of the window's picture inside the frame, pixel for pixel.
        self.obj.MsgBoxSetMessage("Same pixels")
        self.obj.MsgBoxSetCaption("X11 pixels")
        self.obj.MsgBoxOpen()
        box = Shown("X11 pixels", self.pump)
        hwnd = support.find_window(self.pump, "X11 pixels").hwnd
        picture = os.path.join(xs.ARTIFACTS, "x11_%s_pixels_library.png" % WM)
        self.assertEqual(support.inspect(self.pump, "png", hwnd, picture)[0], 0)
        shown = xs.shot(box.xid, "x11_%s_pixels_server" % WM)
        result = xs.SERVER.tool("compare", picture, shown, str(box.place.frame), str(box.place.top), check=False)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.obj.MsgBoxClose()


class ParameterDialog(unittest.TestCase):
    """The modal dialog runs on the test's thread; a helper thread is the user."""

    def run_dialog(self, act, language="C", caption="Data transfer"):
        def user():
            dialog = Shown(caption, lambda: time.sleep(0.01),
                           lambda: layout(support.inspect(lambda: time.sleep(0.01), "list")[1], caption))
            try:
                act(dialog)
            except Exception:
                xs.SERVER.tool("close", dialog.xid)  # a failed step must not leave the modal loop running
                raise
        helper = support.Helper(user)
        helper.start()
        os.environ["LC_ALL"] = language
        try:
            with automation.Dispatch("V24Auto.Auto") as port:
                result = port.ParameterDialog()
        finally:
            os.environ["LC_ALL"] = "C"
        helper.join(60)
        self.assertIsNone(helper.error)
        return result

    def test_radio_and_ok_store_the_profile(self):
        support.remove_profile()

        def act(dialog):
            xs.shot(dialog.xid, "x11_%s_parameter_dialog" % WM)
            dialog.click(BAUD_19200)
            dialog.click(DTR_DSR)
            dialog.click(OK)
        self.assertTrue(self.run_dialog(act))
        profile = support.read_profile()
        self.assertIn("Baudrate=19200", profile)
        self.assertIn("Handshake=3", profile)

    def test_escape_and_the_window_managers_close_cancel(self):
        def escape(dialog):
            dialog.click(BAUD_19200)
            xs.key("Escape", lambda: time.sleep(0.01))

        def close(dialog):
            dialog.click(BAUD_19200)
            xs.SERVER.tool("close", dialog.xid)
        for name, act in (("Escape", escape), ("close box", close)):
            with self.subTest(name):
                support.write_profile("zendrik.ini", "[Zendrik]\nBaudrate=2400\n")
                self.assertFalse(self.run_dialog(act))
                self.assertEqual(support.read_profile(), "[Zendrik]\nBaudrate=2400\n")

    def test_a_key_held_before_the_dialog_opens_does_not_end_it(self):
        # An input tool that ends between a key's press and its release leaves the key down in
        # the server, repeating into whatever window gets the keyboard.
        support.remove_profile()
        xs.run(xs.SERVER.xdotool("keydown", "Escape"), lambda: time.sleep(0.01))
        try:
            def act(dialog):
                dialog.click(BAUD_19200)
                dialog.click(OK)
            self.assertTrue(self.run_dialog(act))
        finally:
            xs.run(xs.SERVER.xdotool("keyup", "Escape"), lambda: time.sleep(0.01))
        self.assertIn("Baudrate=19200", support.read_profile())

    def test_escape_sent_to_the_dialog_window_leaves_later_dialogs_working(self):
        # The user's steps: the key goes to the window itself; xdotool may then fail on the
        # window that the key closed, before it lets the key go.
        def escape_to_the_window(dialog):
            xs.run(xs.SERVER.xdotool("key", "--window", dialog.xid, "Escape"), lambda: time.sleep(0.01))
        try:
            self.assertFalse(self.run_dialog(escape_to_the_window))
            support.remove_profile()
            self.assertTrue(self.run_dialog(lambda dialog: (dialog.click(BAUD_19200), dialog.click(OK))))
        finally:
            xs.run(xs.SERVER.xdotool("keyup", "Escape"), lambda: time.sleep(0.01))
        self.assertIn("Baudrate=19200", support.read_profile())

    def test_german_dialog_picture(self):
        def act(dialog):
            xs.shot(dialog.xid, "x11_%s_parameter_dialog_de" % WM)
            xs.key("Escape", lambda: time.sleep(0.01))
        # The title reaches the window manager as UTF-8 from the dialog's Windows-1252.
        self.assertFalse(self.run_dialog(act, "de_DE", "Daten\u00fcbertragung"))


def child_environment(**extra):
    env = dict(os.environ, DISPLAY=xs.SERVER.display, ZENDRIK_DESKTOP="x11")
    env.pop("ZENDRIK_INSPECT", None)
    env.update(extra)
    return env


def toolbox_disc(disc):
    """A disc with one product whose installer appends a line to the returned file."""
    marks = os.path.join(disc, "marks")
    os.makedirs(os.path.join(disc, "Toolbox"))
    with open(os.path.join(disc, "Toolbox", "install.ini"), "w") as ini:
        ini.write("[Setup]\r\nProgramName=Orvella Toolbox\r\nProgramVersion=3.1\r\n"
                  "Program=Setup.exe\r\nButton=&Install\r\n")
    installer = os.path.join(disc, "Toolbox", "Setup.exe")
    with open(installer, "w") as script:
        script.write("#!/bin/sh\necho started >> '%s'\n" % marks)
    os.chmod(installer, 0o755)
    return marks


class Launcher(unittest.TestCase):
    def test_double_click_starts_the_installer_and_escape_ends(self):
        with tempfile.TemporaryDirectory(prefix="zendrik-x11-disc-") as disc:
            marks = toolbox_disc(disc)
            socket = os.path.join(disc, "inspect.sock")
            setup = subprocess.Popen([os.environ["ZENDRIK_SETUP"]], cwd=disc,
                                     env=child_environment(ZENDRIK_INSPECT=socket))
            try:
                def remote_layout():
                    result = subprocess.run([support.INSPECT, socket, "list"], stdout=subprocess.PIPE,
                                            stderr=subprocess.DEVNULL, text=True)
                    return layout(result.stdout, "Orvella CD Setup")
                window = Shown("Orvella CD Setup", lambda: time.sleep(0.02), remote_layout)
                xs.shot(window.xid, "x11_%s_launcher" % WM)
                products = window.controls[1001]
                # The first entry of the products list, double clicked.
                point = window.place.centre_of((products[0], products[1] + 2, products[2], products[1] + 14))
                xs.click(window.xid, point, lambda: time.sleep(0.01), repeat=2)
                self.assertTrue(xs.wait_until(lambda: os.path.exists(marks)), "the installer ran")
                xs.key("Escape", lambda: time.sleep(0.01))
                self.assertEqual(setup.wait(20), 0)
            finally:
                if setup.poll() is None:
                    setup.kill()
                    setup.wait()


class Monitor(unittest.TestCase):
    def test_traffic_in_its_colours_and_scrolling(self):
        line = support.Line("COM1")
        portmon = subprocess.Popen([os.environ["ZENDRIK_PORTMON"], "--port", "1", "--linger", "60000"],
                                   stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, env=child_environment())
        try:
            xid = xs.find_x_window("COM1 traffic")
            self.assertTrue(xid, "the monitor window came up")
            portmon.stdin.write(b"sent by the user\n")
            portmon.stdin.flush()
            self.assertEqual(line.receive(17), b"sent by the user\n")
            line.send(b"received from the device\r\n")
            first = xs.wait_until(lambda: (lambda p: p if xs.count_colour(p, RED) and xs.count_colour(p, BLUE) else None)(
                xs.shot(xid, "x11_%s_monitor" % WM)))
            self.assertTrue(first, "received bytes red and sent bytes blue on the screen")
            for n in range(60):
                line.send(b"line %02d of many\r\n" % n)
            later = xs.wait_until(lambda: (lambda p: p if xs.SERVER.tool("compare", first, p, "0", "0", check=False).returncode
                                           else None)(xs.shot(xid, "x11_%s_monitor_scrolled" % WM)))
            self.assertTrue(later, "new lines scrolled the view")
        finally:
            portmon.stdin.close()
            portmon.terminate()
            portmon.wait(20)
            line.close()


class Typing(unittest.TestCase):
    def test_keys_reach_the_window_as_virtual_keys_and_1252_characters(self):
        window = subprocess.Popen([os.environ["ZENDRIK_X11_TYPING"], "X11 typing"], stdout=subprocess.PIPE,
                                  text=True, env=child_environment())
        try:
            self.assertEqual(window.stdout.readline().strip(), "shown")
            xid = xs.find_x_window("X11 typing")
            self.assertTrue(xid)
            # A German layout, switched to while the window is open: the window follows the
            # keyboard's new map. u umlaut has a key of its own; the euro sign is AltGr+E.
            self.assertEqual(subprocess.run(["setxkbmap", "-display", xs.SERVER.display, "de"]).returncode, 0)
            pump = lambda: time.sleep(0.01)
            xs.run(xs.SERVER.xdotool("key", "--delay", "30", "a", "udiaeresis"), pump)
            xs.run(xs.SERVER.xdotool("keydown", "ISO_Level3_Shift", "key", "e", "keyup", "ISO_Level3_Shift"), pump)
            xs.run(xs.SERVER.xdotool("key", "Escape"), pump)
            xs.SERVER.tool("close", xid)
            lines = window.communicate(timeout=30)[0].split()
        finally:
            if window.poll() is None:
                window.kill()
                window.wait()
        chars = [int(v, 16) for k, v in zip(lines[::2], lines[1::2]) if k == "char"]
        keys = [int(v, 16) for k, v in zip(lines[::2], lines[1::2]) if k == "key"]
        self.assertEqual(chars[:3], [ord("a"), 0xFC, 0x80], "a, u umlaut and the euro sign in Windows-1252")
        self.assertIn(ord("A"), keys)
        self.assertIn(0x1B, keys, "Escape as VK_ESCAPE")


class LostServer(unittest.TestCase):
    def test_killing_the_x_server_leaves_the_script_running(self):
        server = xs.XServer("none")
        script = textwrap.dedent("""
            import sys
            import x11_support
            import server_support
            from server_support import automation
            obj = automation.Dispatch("V24Auto.Auto")
            obj.MsgBoxSetCaption("Doomed")
            obj.MsgBoxOpen()
            for _ in range(50):
                obj.ControlToWindows()
            print("open", flush=True)
            sys.stdin.readline()          # the X server is killed meanwhile
            for _ in range(200):
                obj.ControlToWindows()
                obj.IsCharAvailable()
            print("pressed", obj.IsMsgBoxButtonPressed(), flush=True)
            obj.MsgBoxClose()
            obj.MsgBoxOpen()
            print("dialog", obj.ParameterDialog(), flush=True)
            obj.close()
            print("alive", flush=True)
        """)
        env = dict(os.environ, ZENDRIK_X11_REUSE_DISPLAY=server.display)
        child = subprocess.Popen([sys.executable, "-c", script], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 text=True, env=env, cwd=os.path.dirname(__file__))
        try:
            self.assertEqual(child.stdout.readline().strip(), "open")
            self.assertTrue(xs.find_x_window("Doomed", server=server))
            server.process.kill()
            server.process.wait()
            child.stdin.write("go\n")
            child.stdin.flush()
            out, _ = child.communicate(timeout=60)
            self.assertEqual(out.split("\n"), ["pressed False", "dialog False", "alive", ""])
            self.assertEqual(child.returncode, 0)
        finally:
            if child.poll() is None:
                child.kill()
            server.stop()


if __name__ == "__main__":
    unittest.main()
