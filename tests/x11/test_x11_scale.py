"""The windows at 100 %, 150 % and 200 % on real X servers: the scale from Xft.dpi in the
resource database (as desktops write it) on servers started at 144 and 192 dpi, and from
ZENDRIK_SCALE on the 96-dpi server. Each scale runs in a child process, since a process reads
its scale once."""

import os
import subprocess
import sys
import tempfile
import time
import unittest

import x11_support as xs  # first: starts the 96-dpi server and names it in DISPLAY
import server_support as support
from test_x11_desktop import Shown, child_environment, layout, toolbox_disc

SETUP_BUTTON, EXIT_BUTTON = 1000, 2
HERE = os.path.dirname(os.path.abspath(__file__))
_servers = {}


def server_at(dpi):
    """One server per dpi for the whole module, with the window manager of this run."""
    if dpi == 96:
        return xs.SERVER
    if dpi not in _servers:
        side = 1024 * dpi // 96
        _servers[dpi] = xs.XServer(xs.WM, dpi=dpi, size="%dx%d" % (side, side * 3 // 4))
    return _servers[dpi]


def tearDownModule():
    for server in _servers.values():
        server.stop()


def run_child(server, name, *mode, **extra):
    env = dict(os.environ, ZENDRIK_X11_REUSE_DISPLAY=server.display, DISPLAY=server.display)
    for variable in ("ZENDRIK_SCALE", "GDK_SCALE", "QT_SCALE_FACTOR"):
        env.pop(variable, None)
    env.update(extra)
    child = subprocess.run([sys.executable, os.path.join(HERE, "x11_scale_child.py"), name, *mode], env=env, cwd=HERE,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120)
    if child.returncode != 0:
        raise AssertionError("the %s child failed: %s" % (name, child.stderr))
    return {line.split()[0]: line.split()[1:] for line in child.stdout.splitlines() if line.strip()}


class Scaled(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.normal = run_child(xs.SERVER, "96")

    def check_scale(self, seen, factor):
        for window in ("box", "dialog"):
            for base, size in zip(self.normal[window], seen[window]):
                self.assertAlmostEqual(int(size) / int(base), factor, delta=0.03 * factor, msg=window)
        # The radio button is where the scaled layout put it, and the click there chose it.
        for base, at in zip(self.normal["radio"], seen["radio"]):
            self.assertAlmostEqual(int(at) / int(base), factor, delta=0.05 * factor)
        self.assertEqual(seen["dialog-result"], ["1"])
        self.assertEqual(seen["stored"], ["True"])
        self.assertEqual(seen["same-pixels"], ["1"], "the server shows the library's own pixels")

    def test_at_96_dpi(self):
        self.assertEqual(self.normal["stored"], ["True"])
        self.assertEqual(self.normal["same-pixels"], ["1"])

    def test_xft_dpi_144_and_192(self):
        for dpi in (144, 192):
            with self.subTest(dpi=dpi):
                seen = run_child(server_at(dpi), str(dpi))
                self.check_scale(seen, dpi / 96)
                if dpi == 192 and xs.WM == "openbox":
                    self.check_caption_fits(seen)

    def test_zendrik_scale_overrides_the_server(self):
        seen = run_child(xs.SERVER, "variable_2", ZENDRIK_SCALE="2")
        self.check_scale(seen, 2.0)
        # The X server shows what the headless desktop pictures at the same scale.
        headless = run_child(xs.SERVER, "variable_2", "headless", ZENDRIK_SCALE="2")
        self.assertIn("picture", headless)
        shot, frame, top = seen["shot"]
        result = xs.SERVER.tool("compare", headless["picture"][0], shot, frame, top, check=False)
        self.assertEqual(result.returncode, 0, result.stdout)

    def check_caption_fits(self, seen):
        # The window manager draws the title in its font at the server's dpi (8 points: 21
        # pixels at 192 dpi): the frame's width must hold that title and the title bar's
        # buttons (at most four, each about as wide as the title bar is high).
        self.assertIn("frame", seen, "the window manager framed the box")
        left, right, top, _ = (int(v) for v in seen["frame"])
        outer = int(seen["box"][0]) + left + right
        title = int(xs.SERVER.tool("text-width", "My modem script", "21").stdout)
        self.assertGreaterEqual(outer, title + 4 * top, "the title fits its frame: %s" % seen)


class ScaledLauncher(unittest.TestCase):
    def test_list_and_buttons_work_at_150_percent(self):
        server = server_at(144)
        with tempfile.TemporaryDirectory(prefix="zendrik-x11-scaled-disc-") as disc:
            marks = toolbox_disc(disc)
            socket = os.path.join(disc, "inspect.sock")
            env = child_environment(ZENDRIK_INSPECT=socket, DISPLAY=server.display)
            env.pop("ZENDRIK_SCALE", None)
            setup = subprocess.Popen([os.environ["ZENDRIK_SETUP"]], cwd=disc, env=env)
            try:
                def remote_layout():
                    result = subprocess.run([support.INSPECT, socket, "list"], stdout=subprocess.PIPE,
                                            stderr=subprocess.DEVNULL, text=True)
                    return layout(result.stdout, "Orvella CD Setup")
                window = Shown("Orvella CD Setup", lambda: time.sleep(0.02), remote_layout, server=server)
                xs.shot(window.xid, "x11_scale_144_launcher", server=server)
                products = window.controls[1001]
                # The list's first entry, one and a half times as high as at 100 %, clicked; then
                # the product's button and Exit.
                point = window.place.centre_of((products[0], products[1] + 3, products[2], products[1] + 21))
                xs.click(window.xid, point, lambda: time.sleep(0.01), server=server)
                window.click(SETUP_BUTTON)
                self.assertTrue(xs.wait_until(lambda: os.path.exists(marks)), "the installer ran from its button")
                window.click(EXIT_BUTTON)
                self.assertEqual(setup.wait(20), 0)
            finally:
                if setup.poll() is None:
                    setup.kill()
                    setup.wait()


if __name__ == "__main__":
    unittest.main()
