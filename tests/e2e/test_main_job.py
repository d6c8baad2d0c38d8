"""The main job (scripts/main-job.sh, what scripts/run.sh runs after building): twice in a row,
with and without the headless desktop, and never touching the user's own configuration."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

import e2e_support as e2e


def snapshot(folder):
    """Names, bytes and modification times of everything below `folder`."""
    found = {}
    for base, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(base, name)
            with open(path, "rb") as file:
                found[os.path.relpath(path, folder)] = (file.read(), os.stat(path).st_mtime_ns)
    return found


class MainJobTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="zendrik-main-job-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.home = os.path.join(self.root, "home")
        self.temporary = os.path.join(self.root, "tmp")
        os.makedirs(self.temporary)
        own = os.path.join(self.home, ".config", "zendrik")
        os.makedirs(own)
        # The user's own files, which must come out unchanged.
        for name, text in (("ports.ini", "[Ports]\nCOM1=/dev/ttyUSB0\n"),
                           ("zendrik.ini", "[Zendrik]\nPort=3\nBaudrate=1200\n"),
                           ("registry", "[ProgID]\n")):
            with open(os.path.join(own, name), "w") as file:
                file.write(text)

    def run_job(self, desktop):
        env = dict(os.environ, HOME=self.home, TMPDIR=self.temporary, ZENDRIK_DESKTOP=desktop)
        for name in ("XDG_CONFIG_HOME", "ZENDRIK_INSPECT", "PYTHONPATH"):
            env.pop(name, None)
        job = subprocess.run(["bash", os.path.join(e2e.SOURCE, "scripts", "main-job.sh"), e2e.BUILD],
                             env=env, capture_output=True, text=True, timeout=120)
        return job.returncode, job.stdout, job.stderr

    def test_two_runs_leave_the_user_configuration_alone(self):
        before = snapshot(self.home)
        for desktop, box in (("headless", "on the headless desktop"), ("none", "skipped: no desktop")):
            with self.subTest(desktop):
                code, out, err = self.run_job(desktop)
                self.assertEqual(code, 0, err)
                self.assertEqual(err, "", "nothing on standard error (the device's output file is never missing)")
                self.assertRegex(out, r"(?m)^configuration  %s/zendrik-run\.\w+ \(temporary" % re.escape(self.temporary))
                self.assertRegex(out, r"(?m)^device         /dev/pts/\d+ \(zendrik-vdevice, an instrument\), mapped to COM1$")
                self.assertRegex(out, r"(?m)^message box    %s" % box)
                self.assertIn("\nsent      *IDN?\nreceived  %s\nsent      MEAS?\n" % e2e.IDN, out)
                self.assertRegex(out, r"(?m)^received  [+-]\d\.\d{4}\nclosed    COM1$")
                self.assertTrue(out.endswith("device         stopped\n"), out)
                self.assertEqual(snapshot(self.home), before, "~/.config/zendrik is untouched")
                self.assertEqual(os.listdir(self.temporary), [], "the temporary configuration is gone")


if __name__ == "__main__":
    unittest.main()
