"""The Debian package: built from this tree with cpack, checked by lintian, unpacked into a
temporary root and used from there: an example script drives a virtual instrument, with the
automation package found the way Debian's python3 finds it (the .pth file in dist-packages)."""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import e2e_support as e2e

LIBDIR = os.environ["ZENDRIK_INSTALL_LIBDIR"]  # lib/<multiarch>
CPACK = os.environ["ZENDRIK_CPACK"]
SITE = "usr/lib/python3/dist-packages"
PROGRAMS = ["zendrik-setup", "zendrik-regsvr", "zendrik-ports", "zendrik-vdevice", "zendrik-serial-exchange",
            "zendrik-inspect", "zendrik-portmon", "zendrik-version"]


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="zendrik-package-")
        env = dict(os.environ)
        env.pop("LD_PRELOAD", None)
        subprocess.run([CPACK, "-G", "DEB", "--config", os.path.join(e2e.BUILD, "CPackConfig.cmake"),
                        "-B", cls.work], cwd=e2e.BUILD, env=env, check=True, stdout=subprocess.DEVNULL)
        debs = glob.glob(os.path.join(cls.work, "*.deb"))
        assert len(debs) == 1, debs
        cls.deb = debs[0]
        cls.root = os.path.join(cls.work, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)
        cls.control = os.path.join(cls.work, "control")
        subprocess.run(["dpkg-deb", "-e", cls.deb, cls.control], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.root, relative)

    def test_lintian_finds_no_errors(self):
        result = subprocess.run(["lintian", "--fail-on", "error", self.deb], capture_output=True, text=True)
        errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [], result.stdout)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_it_holds_the_programs_libraries_manuals_and_interfaces(self):
        expected = ["usr/bin/" + p for p in PROGRAMS] + ["usr/share/man/man1/%s.1.gz" % p for p in PROGRAMS] + [
            "usr/%s/zendrik/zendrik.so" % LIBDIR,
            "usr/%s/zendrik/libzautomation.so.1" % LIBDIR,
            "usr/%s/zendrik/python/automation/__init__.py" % LIBDIR,
            "usr/%s/pkgconfig/zendrik-automation.pc" % LIBDIR,
            "usr/%s/cmake/Zendrik/ZendrikConfig.cmake" % LIBDIR,
            "usr/include/zendrik/automation.h",
            "usr/share/zendrik/examples/query_instrument.py",
            "usr/share/zendrik/examples/c/query_instrument.c",
            "usr/share/doc/zendrik/copyright",
            SITE + "/zendrik.pth",
        ]
        for relative in expected:
            with self.subTest(relative):
                self.assertTrue(os.path.isfile(self.path(relative)))
        # The disc program keeps its name beside the libraries; the system's bin folder gets only
        # the link zendrik-setup to it.
        self.assertTrue(os.path.isfile(self.path("usr/%s/zendrik/setup" % LIBDIR)))
        self.assertEqual(os.readlink(self.path("usr/bin/zendrik-setup")), "../%s/zendrik/setup" % LIBDIR)
        self.assertNotIn("setup", os.listdir(self.path("usr/bin")))
        fields = subprocess.run(["dpkg-deb", "-f", self.deb, "Depends"], capture_output=True, text=True,
                                check=True).stdout
        for dependency in ("libc6", "libfreetype6", "python3", "fonts-liberation"):
            self.assertIn(dependency, fields)

    def test_postinst_byte_compiles_the_python_package(self):
        python_dir = "/usr/%s/zendrik/python" % LIBDIR
        for script, command in (("postinst", "py3compile -p zendrik " + python_dir), ("prerm", "py3clean -p zendrik")):
            with self.subTest(script):
                path = os.path.join(self.control, script)
                self.assertTrue(os.access(path, os.X_OK))
                with open(path) as file:
                    self.assertIn(command, file.read())
        # What postinst runs, on the unpacked copy: every module compiles for this interpreter.
        subprocess.run(["py3compile", self.path(python_dir.lstrip("/"))], check=True)
        compiled = glob.glob(self.path(python_dir.lstrip("/") + "/automation/__pycache__/*.pyc"))
        sources = glob.glob(self.path(python_dir.lstrip("/") + "/automation/*.py"))
        self.assertEqual(len(compiled), len(sources))

    def test_an_example_runs_from_the_unpacked_package(self):
        # Debian's interpreter reads .pth files in this folder; the test's root stands in for /.
        site = subprocess.run([sys.executable, "-c", "import site; print(site.getsitepackages())"],
                              capture_output=True, text=True, check=True).stdout
        self.assertIn("/" + SITE, site)
        library_dir = self.path("usr/%s/zendrik" % LIBDIR)
        layout = e2e.Layout(self.path("usr/bin"), library_dir, os.path.join(library_dir, "python"),
                            self.path("usr/share/zendrik/examples"))
        session = e2e.Session(layout=layout)
        self.addCleanup(session.close)
        session.device("COM2")  # a fresh profile opens COM2
        env = dict(session.env)
        env.pop("PYTHONPATH")
        script = os.path.join(layout.examples, "query_instrument.py")
        # As "python3 script" does, the script's own folder comes first on the path.
        run = ("import os, runpy, site, sys; site.addsitedir(sys.argv[1]); sys.argv = sys.argv[2:]; "
               "sys.path.insert(0, os.path.dirname(sys.argv[0])); runpy.run_path(sys.argv[0], run_name='__main__')")
        result = subprocess.run([sys.executable, "-c", run, self.path(SITE), script], env=env,
                                capture_output=True, text=True, timeout=60)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertIn("received  %s\n" % e2e.IDN, result.stdout)
        self.assertIn("opened    COM2", result.stdout)


if __name__ == "__main__":
    unittest.main()
