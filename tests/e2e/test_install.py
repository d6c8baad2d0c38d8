"""`cmake --install` into a temporary prefix, and a user's road from there: register, map a
virtual instrument, run an installed example with PYTHONPATH=<prefix>/<libdir>/zendrik/python,
and build the C example against the installed C interface (CMake package and pkg-config)."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

import e2e_support as e2e

LIBDIR = os.environ.get("ZENDRIK_INSTALL_LIBDIR", "lib")
DATADIR = os.environ.get("ZENDRIK_INSTALL_DATADIR", "share")
PROGRAMS = ["zendrik-regsvr", "zendrik-vdevice", "zendrik-ports", "zendrik-inspect", "zendrik-version",
            "zendrik-portmon", "zendrik-serial-exchange", "zendrik-setup"]
LIBRARIES = ["zendrik.so", "libzbase.so", "libzcomm.so", "libzwindow.so", "libzautomation.so"]
EXAMPLES = ["query_instrument.py", "log_to_file.py", "port_parameters.py", "record_and_replay.py", "modbus_rtu.py",
            "example_support.py"]


def runpath(path):
    out = subprocess.run(["readelf", "-d", path], capture_output=True, text=True, check=True).stdout
    return [line.split("[", 1)[1].rstrip("]") for line in out.splitlines() if "(RUNPATH)" in line or "(RPATH)" in line]


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="zendrik-prefix-")
        env = dict(os.environ)
        env.pop("LD_PRELOAD", None)  # cmake is no instrumented program
        subprocess.run(["cmake", "--install", e2e.BUILD, "--prefix", cls.prefix], env=env,
                       check=True, stdout=subprocess.DEVNULL)
        library_dir = os.path.join(cls.prefix, LIBDIR, "zendrik")
        cls.layout = e2e.Layout(os.path.join(cls.prefix, "bin"), library_dir,
                                os.path.join(library_dir, "python"),
                                os.path.join(cls.prefix, DATADIR, "zendrik", "examples"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def test_files_in_their_places_without_the_build_tree(self):
        expected = ([self.layout.tool(p) for p in PROGRAMS] +
                    [os.path.join(self.layout.lib, name) for name in LIBRARIES] +
                    [os.path.join(self.layout.python, "automation", name)
                     for name in ("__init__.py", "__init__.pyi", "_members.py", "py.typed", "ports.py", "profile.py",
                                  "serial/__init__.py", "serial/_port.py", "serial/tools/list_ports.py")] +
                    [os.path.join(self.layout.examples, name) for name in EXAMPLES])
        for path in expected:
            with self.subTest(path):
                self.assertTrue(os.path.isfile(path))
        for name in os.listdir(self.layout.bin) + [os.path.join(os.pardir, LIBDIR, "zendrik", n) for n in LIBRARIES]:
            path = os.path.normpath(os.path.join(self.layout.bin, name))
            with self.subTest(path):
                for entry in runpath(path):
                    self.assertNotIn(e2e.BUILD, entry, "an installed file must not load from the build tree")
                    self.assertTrue(entry.startswith("$ORIGIN"), entry)

    def test_the_disc_program_keeps_its_name_beside_the_libraries(self):
        # bin/ gets no file of the generic name; zendrik-setup links to the program, whose file
        # name (its application name, shown in its error boxes) stays "setup".
        self.assertFalse(os.path.lexists(self.layout.tool("setup")))
        command = self.layout.tool("zendrik-setup")
        self.assertTrue(os.path.islink(command))
        self.assertFalse(os.path.isabs(os.readlink(command)))
        self.assertEqual(os.path.realpath(command), os.path.realpath(os.path.join(self.layout.lib, "setup")))
        result = subprocess.run([command], capture_output=True, text=True, timeout=30,
                                env=dict(os.environ, ZENDRIK_DESKTOP="none"))
        self.assertEqual((result.returncode, result.stderr), (0, "setup: no display is available\n"))

    def test_the_package_is_byte_compiled_and_its_caches_are_used(self):
        # -v names every module that came from its cache; none may be compiled on import.
        # The sanitizer tree's preload stays: importing the package loads the instrumented runtime.
        env = dict(os.environ, PYTHONPATH=self.layout.python, PYTHONDONTWRITEBYTECODE="1")
        out = subprocess.run(["/usr/bin/python3", "-v", "-c", "import automation"], env=env,
                             capture_output=True, text=True, check=True).stderr
        package = os.path.join(self.layout.python, "automation")
        for module in ("__init__", "_dispatch", "_errors", "_runtime"):
            with self.subTest(module):
                self.assertRegex(out, r"code object from '?%s/__pycache__/%s\.cpython-\d+\.pyc"
                                 % (re.escape(package), module))

    def test_manual_pages_and_the_c_interface_are_installed(self):
        for program in PROGRAMS:
            with self.subTest(program):
                self.assertTrue(os.path.isfile(os.path.join(self.prefix, DATADIR, "man", "man1", program + ".1.gz")))
        for path in ["include/zendrik/automation.h", LIBDIR + "/pkgconfig/zendrik-automation.pc",
                     LIBDIR + "/cmake/Zendrik/ZendrikConfig.cmake", LIBDIR + "/cmake/Zendrik/ZendrikConfigVersion.cmake",
                     DATADIR + "/zendrik/examples/c/query_instrument.c"]:
            with self.subTest(path):
                self.assertTrue(os.path.isfile(os.path.join(self.prefix, path)))

    def build_c_example(self, way):
        """The installed C example, built with the installed CMake package or pkg-config file."""
        work = tempfile.mkdtemp(prefix="zendrik-c-example-")
        self.addCleanup(shutil.rmtree, work, True)
        source = os.path.join(self.prefix, DATADIR, "zendrik", "examples", "c")
        env = dict(os.environ)
        env.pop("LD_PRELOAD", None)  # the compilers are no instrumented programs
        if way == "cmake":
            subprocess.run(["cmake", "-S", source, "-B", work, "-DCMAKE_PREFIX_PATH=" + self.prefix],
                           env=env, check=True, stdout=subprocess.DEVNULL)
            subprocess.run(["cmake", "--build", work], env=env, check=True, stdout=subprocess.DEVNULL)
        else:
            env["PKG_CONFIG_PATH"] = os.path.join(self.prefix, LIBDIR, "pkgconfig")
            flags = subprocess.run(["pkg-config", "--cflags", "--libs", "zendrik-automation"], env=env,
                                   capture_output=True, text=True, check=True).stdout.split()
            subprocess.run(["cc", "-std=c11", "-Wall", "-Wextra", "-Werror", "-o", os.path.join(work, "query_instrument"),
                            os.path.join(source, "query_instrument.c"), *flags], env=env, check=True)
        return os.path.join(work, "query_instrument")

    def test_the_c_example_drives_a_device_through_the_installed_interface(self):
        session = e2e.Session(layout=self.layout)
        self.addCleanup(session.close)
        session.device("COM2")  # a fresh profile opens COM2
        missing = e2e.Session(layout=self.layout)
        self.addCleanup(missing.close)
        missing.map_port("COM2", "/nonexistent/ttyUSB9")
        for way in ("cmake", "pkg-config"):
            with self.subTest(way):
                program = self.build_c_example(way)
                for entry in runpath(program):
                    self.assertTrue(entry.startswith(self.prefix), entry)
                result = subprocess.run([program, "*IDN?"], env=session.env, capture_output=True, text=True,
                                        timeout=60)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertIn("received  %s\n" % e2e.IDN, result.stdout)
                # The C host reads why the port did not open, as a script does with last_error().
                result = subprocess.run([program], env=missing.env, capture_output=True, text=True, timeout=60)
                self.assertEqual((result.returncode, result.stderr),
                                 (1, "query_instrument: the stored port does not open: /nonexistent/ttyUSB9: no such "
                                     "device (COM2 is mapped to it in ports.ini)\n"))

    def test_the_readmes_own_script_recipe_on_a_fresh_profile(self):
        """The README's recipe maps the port that a fresh profile opens, and its Python example,
        saved as the user's own script, talks to the device there."""
        with open(os.path.join(e2e.SOURCE, "README.md"), encoding="utf-8") as file:
            readme = file.read()
        recipe = readme.split("### Your own scripts, after installing", 1)[1].split("```", 2)[1]
        mapped = re.search(r"zendrik-ports map (COM\d) ", recipe).group(1)
        script = re.search(r"### The classic classes\n.*?```python\n(.*?)```", readme, re.S).group(1)
        session = e2e.Session(layout=self.layout)
        self.addCleanup(session.close)
        device = session.device("COM4")
        subprocess.run([self.layout.tool("zendrik-ports"), "map", mapped, device.path], env=session.env,
                       check=True, stdout=subprocess.DEVNULL)
        path = os.path.join(session.home, "my_script.py")
        with open(path, "w", encoding="utf-8") as file:
            file.write(script)
        result = subprocess.run([e2e.PYTHON, path], env=session.env, capture_output=True, text=True, timeout=60)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertEqual(result.stdout, e2e.IDN + "\n")

    def test_an_installed_example_drives_a_device(self):
        session = e2e.Session(layout=self.layout)
        self.addCleanup(session.close)
        self.assertIn("InprocServer=%s" % os.path.realpath(self.layout.module), session.read("registry"))
        session.device("COM1")
        code, out, err = session.run("query_instrument.py", "--port", "COM1")
        self.assertEqual((code, err), (0, ""))
        self.assertIn("received  %s\n" % e2e.IDN, out)


if __name__ == "__main__":
    unittest.main()
