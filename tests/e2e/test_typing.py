"""Debian's mypy over the examples and the README's scripts against the package's typed stub,
and the faults the stub is there to catch."""

import os
import re
import subprocess
import tempfile
import unittest

import e2e_support as e2e

MYPY = "/usr/bin/mypy"


def mypy(*paths):
    environment = dict(os.environ, MYPYPATH=e2e.BUILD_LAYOUT.python)
    with tempfile.TemporaryDirectory(prefix="zendrik-mypy-") as cache:
        process = subprocess.run([MYPY, "--cache-dir", cache, "--no-error-summary", "--python-version", "3.9",
                                  *paths], env=environment, capture_output=True, text=True, timeout=300)
    return process.returncode, process.stdout + process.stderr


def readme_scripts():
    """The README's Python blocks that create an object."""
    with open(os.path.join(e2e.SOURCE, "README.md"), encoding="utf-8") as file:
        blocks = re.findall(r"```python\n(.*?)```", file.read(), re.S)
    return [block for block in blocks if "automation.Dispatch" in block]


@unittest.skipUnless(os.path.exists(MYPY), "mypy is installed by scripts/install-deps.sh")
class TypingTest(unittest.TestCase):
    def test_examples_and_readme_check_cleanly(self):
        with tempfile.TemporaryDirectory(prefix="zendrik-readme-") as folder:
            scripts = readme_scripts()
            self.assertGreaterEqual(len(scripts), 2)
            paths = []
            for number, script in enumerate(scripts):
                paths.append(os.path.join(folder, "readme_%d.py" % number))
                with open(paths[-1], "w") as file:
                    file.write(script)
            examples = [os.path.join(e2e.EXAMPLES, name) for name in sorted(os.listdir(e2e.EXAMPLES))
                        if name.endswith(".py")]
            code, output = mypy(*examples, *paths)
        self.assertEqual((code, output), (0, ""))

    def test_the_stub_reports_faults(self):
        faulty = '''
import automation
port = automation.Dispatch("V24Auto.Auto")
port.SendChar("x")
port.OpenPrt()
ext = automation.Dispatch("Zendrik.V24Auto3")
ext.ExtMsgBoxSetText1(1)
ok: bool = ext.OpenPort()
ok2: str = port.GetVersion()
automation.ports.map("COM1", 5)
other = automation.Dispatch("Some.Other")
other.Anything(1, "two")
'''
        with tempfile.TemporaryDirectory(prefix="zendrik-faulty-") as folder:
            path = os.path.join(folder, "faulty.py")
            with open(path, "w") as file:
                file.write(faulty)
            code, output = mypy(path)
        self.assertEqual(code, 1)
        lines = [line.split(": error: ")[1] for line in output.splitlines() if ": error: " in line]
        self.assertEqual(len(lines), 5, output)
        self.assertIn('Argument 1 to "SendChar" of "V24Auto" has incompatible type "str"; expected "int"', lines[0])
        self.assertIn('"V24Auto" has no attribute "OpenPrt"', lines[1])
        self.assertIn('"ExtMsgBoxSetText1" of "V24Auto3" has incompatible type "int"', lines[2])
        self.assertIn('expression has type "float", variable has type "str"', lines[3])
        self.assertIn('Argument 2 to "map" has incompatible type "int"', lines[4])


if __name__ == "__main__":
    unittest.main()
