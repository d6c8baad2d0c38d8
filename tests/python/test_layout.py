"""Where the package finds the client runtime, and the register tool's contract."""

import os
import shutil
import subprocess
import tempfile
import unittest

import automation_support as support


class InstalledLayoutTest(unittest.TestCase):
    def test_package_finds_the_runtime_two_folders_up(self):
        with tempfile.TemporaryDirectory() as prefix:
            libdir = os.path.join(prefix, "lib", "zendrik")
            os.makedirs(libdir)
            # Only the sonames: the package must not need the unversioned development links.
            for name in ("libzautomation.so.1", "libzbase.so.1"):
                shutil.copy(os.path.join(support.LIBRARY_DIR, name), libdir)
            import automation
            shutil.copytree(os.path.dirname(automation.__file__),
                            os.path.join(libdir, "python", "automation"),
                            ignore=shutil.ignore_patterns("__pycache__"))
            result = support.run_python(
                "import automation, automation._runtime as r; print(r.LIBRARY_PATH)",
                PYTHONPATH=os.path.join(libdir, "python"))
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stdout.strip(),
                             os.path.join(os.path.realpath(libdir), "libzautomation.so.1"))


class RegisterToolTest(unittest.TestCase):
    def run_tool(self, *args):
        return subprocess.run([support.REGSVR, *args], capture_output=True, text=True, timeout=60)

    def test_registers_the_library_by_its_real_path(self):
        with tempfile.TemporaryDirectory() as folder:
            link = os.path.join(folder, "server.so")
            os.symlink(support.TEST_SERVER, link)
            result = self.run_tool(link)
            self.assertEqual(result.returncode, 0, result.stderr)
            real = os.path.realpath(support.TEST_SERVER)
            self.assertEqual(result.stdout.strip(), "registered " + real)
            registry = os.path.join(os.environ["XDG_CONFIG_HOME"], "zendrik", "registry")
            with open(registry) as text:
                self.assertIn("InprocServer=" + real, text.read())

    def test_failures_are_reported_with_a_non_zero_status(self):
        cases = [
            (("/nonexistent/server.so",), 1, "No such file"),
            ((os.path.join(support.LIBRARY_DIR, "libzbase.so"),), 1, "no DllRegisterServer"),
            ((__file__,), 1, "cannot load"),
            ((), 2, "usage"),
            (("-x", support.TEST_SERVER), 2, "usage"),
        ]
        for args, status, message in cases:
            with self.subTest(args=args):
                result = self.run_tool(*args)
                self.assertEqual(result.returncode, status)
                self.assertIn(message, result.stderr)


if __name__ == "__main__":
    unittest.main()
