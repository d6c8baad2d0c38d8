"""The build options a packager relies on, each configured in a tree of its own on a machine
that has nothing but the compilers and the libraries: the programs that an option makes
optional (scdoc, Python, pkg-config for XCB) are hidden from CMake's search."""

import os
import shutil
import subprocess
import tempfile
import unittest

SOURCE = os.environ["ZENDRIK_SOURCE_TREE"]
CMAKE = os.environ["ZENDRIK_CMAKE"]
TOOLS = ["-DCMAKE_C_COMPILER=" + os.environ["ZENDRIK_C_COMPILER"],
         "-DCMAKE_CXX_COMPILER=" + os.environ["ZENDRIK_CXX_COMPILER"],
         "-DCMAKE_MAKE_PROGRAM=" + os.environ["ZENDRIK_MAKE_PROGRAM"]]
# Every folder where scdoc, python3 and pkg-config could be found: the standard ones and PATH.
HIDDEN = ["/usr/bin", "/bin", "/usr/local/bin", "/usr/sbin", "/sbin"] + os.environ["PATH"].split(os.pathsep)
# The client's build takes the tests' interpreter when there is one: name none.
BARE = ["-DCMAKE_IGNORE_PATH=" + ";".join(d for d in HIDDEN if d), "-DBUILD_TESTING=OFF",
        "-DZENDRIK_TEST_PYTHON=/nonexistent/python3"]
MINIMAL = BARE + ["-DZENDRIK_MANPAGES=OFF", "-DZENDRIK_PYTHON_CLIENT=OFF"]


def configure(*options):
    tree = tempfile.mkdtemp(prefix="zendrik-options-")
    try:
        result = subprocess.run([CMAKE, "-S", SOURCE, "-B", tree, *TOOLS, *options],
                                capture_output=True, text=True, timeout=120)
        cache = ""
        if os.path.exists(os.path.join(tree, "CMakeCache.txt")):
            with open(os.path.join(tree, "CMakeCache.txt")) as f:
                cache = f.read()
        return result.returncode, result.stdout + result.stderr, cache
    finally:
        shutil.rmtree(tree, ignore_errors=True)


class BuildOptions(unittest.TestCase):
    def test_without_the_optional_programs_every_choice_is_named(self):
        status, output, cache = configure(*MINIMAL)
        self.assertEqual(status, 0, output)
        for line in ("-- X11 presenter: off (ZENDRIK_X11=AUTO and pkg-config",
                     "-- Manual pages left out (ZENDRIK_MANPAGES=OFF)",
                     "-- Python client left out (ZENDRIK_PYTHON_CLIENT=OFF)"):
            self.assertIn(line, output)
        # No compiler cache unless asked for.
        self.assertNotRegex(cache, r"CMAKE_CXX_COMPILER_LAUNCHER:\w+=\S")

    def test_what_an_option_asks_for_must_be_there(self):
        cases = [
            (["-DZENDRIK_MANPAGES=ON"], "ZENDRIK_SCDOC"),
            (["-DZENDRIK_PYTHON_CLIENT=ON"], "Python3"),
            (["-DZENDRIK_X11=ON"], "PkgConfig"),
            (["-DZENDRIK_X11=maybe"], "ZENDRIK_X11 must be AUTO, ON or OFF"),
        ]
        for options, reason in cases:
            with self.subTest(options=options):
                status, output, _ = configure(*MINIMAL, *options)
                self.assertNotEqual(status, 0, output)
                self.assertIn(reason, output)

    def test_x11_on_finds_xcb_where_it_is_installed(self):
        status, output, _ = configure("-DBUILD_TESTING=OFF", "-DZENDRIK_X11=ON")
        self.assertEqual(status, 0, output)
        self.assertIn("-- X11 presenter: on (ZENDRIK_X11=ON)", output)


if __name__ == "__main__":
    unittest.main()
