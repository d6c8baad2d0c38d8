"""Every program follows the same command-line conventions: --help on standard output with
status 0, --version, a wrong command line on standard error with status 2, a manual page."""

import os
import subprocess
import unittest

PROGRAMS = os.environ["ZENDRIK_PROGRAMS"].split(":")
MANUALS = os.environ["ZENDRIK_MANUALS"]
VERSION = os.environ["ZENDRIK_VERSION"]


def run(program, *arguments):
    return subprocess.run([program, *arguments], capture_output=True, text=True, timeout=30,
                          stdin=subprocess.DEVNULL,
                          env=dict(os.environ, ZENDRIK_DESKTOP="none"))


class CommandLines(unittest.TestCase):
    def test_help_and_version_go_to_standard_output(self):
        for program in PROGRAMS:
            name = os.path.basename(program)
            with self.subTest(name):
                for option in ("--help", "-h"):
                    result = run(program, option)
                    self.assertEqual((result.returncode, result.stderr), (0, ""), option)
                    self.assertTrue(result.stdout.startswith("usage: " + name), result.stdout)
                    self.assertIn("--version", result.stdout)
                result = run(program, "--version")
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (0, f"{name} {VERSION}\n", ""))

    def test_a_wrong_command_line_is_refused_on_standard_error(self):
        for program in PROGRAMS:
            name = os.path.basename(program)
            with self.subTest(name):
                result = run(program, "--no-such-option")
                self.assertEqual((result.returncode, result.stdout), (2, ""))
                self.assertTrue(result.stderr.startswith(name + ": "), result.stderr)
                self.assertIn("usage: " + name, result.stderr)
                self.assertIn(f"Try '{name} --help'", result.stderr)

    @unittest.skipUnless(MANUALS, "manual pages not built (ZENDRIK_MANPAGES=OFF)")
    def test_every_program_has_a_manual_page(self):
        for program in PROGRAMS:
            name = os.path.basename(program)
            with self.subTest(name):
                page = os.path.join(MANUALS, "man1", name + ".1")
                with open(page, encoding="utf-8") as f:
                    text = f.read()
                self.assertIn(f'.TH "{name}" "1"', text)
                self.assertIn(".SH NAME", text)
                self.assertIn(".SH SYNOPSIS", text)
                self.assertTrue(os.path.exists(page + ".gz"))


if __name__ == "__main__":
    unittest.main()
