"""The wheel in a fresh venv of each interpreter, installed offline; a script there makes an
object from the package's own server file and sends a line through a pseudo-terminal, and a
pyserial script on automation.serial sends and reads bytes, with no registration, no registry
and no PYTHONPATH."""

import glob
import os
import select
import shutil
import subprocess
import tempfile
import tty
import unittest

import e2e_support as e2e

SCRIPT = """if True:
    import sys
    import automation
    from automation import ports, profile
    assert automation.__file__.startswith(sys.prefix), automation.__file__
    ports.map("COM1", sys.argv[1])
    profile.write("COM1", 9600)
    with automation.create_from_library("V24Auto.Auto") as port:
        print(port.OpenPort(), automation.last_error().detail)
        port.SendStrCrLf("ping")
        port.ClosePort()
"""

SERIAL_SCRIPT = """if True:
    import sys
    from automation import serial
    with serial.Serial(sys.argv[1], timeout=1) as port:
        port.write(bytes([0, 255]) + b"pong")
        print(port.read(3))
"""


def interpreters():
    """Debian's python3 and the one on PATH when that is another."""
    found = ["/usr/bin/python3"]
    on_path = shutil.which("python3")
    if on_path and os.path.realpath(on_path) != os.path.realpath(found[0]):
        found.append(on_path)
    return found


class WheelTest(unittest.TestCase):
    def setUp(self):
        wheels = glob.glob(os.path.join(e2e.BUILD, "python-dist", "zendrik-*.whl"))
        self.assertTrue(wheels, "the build makes a wheel")
        self.wheel = max(wheels, key=os.path.getmtime)
        self.work = tempfile.mkdtemp(prefix="zendrik-wheel-")
        self.addCleanup(shutil.rmtree, self.work)

    def test_the_wheel_works_in_a_fresh_venv_without_registration(self):
        for number, interpreter in enumerate(interpreters()):
            with self.subTest(interpreter=interpreter):
                venv = os.path.join(self.work, "venv%d" % number)
                home = os.path.join(self.work, "home%d" % number)
                os.makedirs(home)
                env = {key: value for key, value in os.environ.items() if not key.startswith("PYTHON")}
                env.update(XDG_CONFIG_HOME=home, ZENDRIK_DESKTOP="none", PIP_NO_INDEX="1",
                           PIP_DISABLE_PIP_VERSION_CHECK="1", PIP_NO_CACHE_DIR="1")
                subprocess.run([interpreter, "-m", "venv", venv], env=env, check=True, timeout=120)
                python = os.path.join(venv, "bin", "python")
                subprocess.run([python, "-m", "pip", "install", "-q", "--no-index", self.wheel], env=env,
                               check=True, timeout=120)
                controller, device = os.openpty()
                tty.setraw(device)
                self.addCleanup(os.close, controller)
                self.addCleanup(os.close, device)
                result = subprocess.run([python, "-c", SCRIPT, os.ttyname(device)], env=env, cwd=self.work,
                                        capture_output=True, text=True, timeout=60)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.split()[:1], ["True"], result.stdout)
                self.assertEqual(os.read(controller, 64), b"ping\n\r")  # LF, then CR
                self.assertFalse(os.path.exists(os.path.join(home, "zendrik", "registry")))
                # A pyserial script on automation.serial, from the same venv.
                script = subprocess.Popen([python, "-c", SERIAL_SCRIPT, os.ttyname(device)], env=env, cwd=self.work,
                                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                received = b""
                while len(received) < 6 and select.select([controller], [], [], 30)[0]:
                    received += os.read(controller, 64)
                self.assertEqual(received, b"\0\xffpong")
                os.write(controller, b"ack")  # after the open, which drops what came before
                out, err = script.communicate(timeout=60)
                self.assertEqual((script.returncode, out), (0, "b'ack'\n"), err)
                self.assertFalse(os.path.exists(os.path.join(home, "zendrik", "registry")))


if __name__ == "__main__":
    unittest.main()
