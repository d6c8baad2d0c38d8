"""The README's Python scripts, copied as a new user copies them, run against the virtual
instrument and against a port that never answers: each prints its answer or gives up by its
deadline, and waiting costs no processor time worth the name."""

import os
import pty
import re
import resource
import subprocess
import time
import tty
import unittest

import e2e_support as e2e


def readme_scripts(heading):
    with open(os.path.join(e2e.SOURCE, "README.md"), encoding="utf-8") as file:
        readme = file.read()
    section = re.search(r"### %s\n(.*?)\n### " % re.escape(heading), readme, re.S).group(1)
    return re.findall(r"```python\n(.*?)```", section, re.S)


class ReadmeScriptsTest(e2e.SessionTest):
    def run_script(self, text):
        """Runs the script in a child; its output and the share of its wall time it spent on
        the processor."""
        path = os.path.join(self.session.home, "copied.py")
        with open(path, "w", encoding="utf-8") as file:
            file.write(text)
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.monotonic()
        result = subprocess.run([e2e.PYTHON, path], env=self.session.env, capture_output=True, text=True,
                                timeout=60)
        wall = time.monotonic() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        busy = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        return result.stdout, busy / wall

    def silent(self, com):
        controller, device = pty.openpty()
        tty.setraw(device)
        self.addCleanup(os.close, controller)
        self.addCleanup(os.close, device)
        self.session.map_port(com, os.ttyname(device))

    def test_new_scripts(self):
        timed, blocking = readme_scripts("New scripts: `automation.serial`")
        self.session.device("COM1")
        self.assertEqual(self.run_script(timed)[0], e2e.IDN + "\n")
        out, _ = self.run_script(blocking)
        self.assertRegex(out, r"^b'[+-]\d\.\d{4}\\r\\n'\n$")

    def test_new_scripts_against_a_silent_port(self):
        timed, _ = readme_scripts("New scripts: `automation.serial`")
        self.silent("COM1")
        out, share = self.run_script(timed)
        self.assertEqual(out, "no answer within 2 s\n")
        self.assertLess(share, 0.5, "the wait spun")

    def test_the_classic_script(self):
        (classic,) = readme_scripts("The classic classes")
        self.session.device("COM2")  # the port a fresh profile names
        self.assertEqual(self.run_script(classic)[0], e2e.IDN + "\n")

    def test_the_classic_script_against_a_silent_port(self):
        (classic,) = readme_scripts("The classic classes")
        self.silent("COM2")
        out, share = self.run_script(classic)
        self.assertEqual(out, "no answer within 2 s\n")
        self.assertLess(share, 0.5, "the polling loop spun")


if __name__ == "__main__":
    unittest.main()
