"""Objects made from a server file without the registry, as side-by-side activation makes them."""

import os
import shutil
import tempfile
import textwrap
import unittest

import automation_support as support

CO_E_CLASSSTRING = 0x800401F3
MOD_NOT_FOUND = 0x8007007E


class RegistrationFreeTest(unittest.TestCase):
    def setUp(self):
        # A copy of the test server with its class table beside it, as the build writes one.
        folder = tempfile.mkdtemp(prefix="zendrik-side-by-side-")
        self.addCleanup(shutil.rmtree, folder)
        self.server = os.path.join(folder, "test_server.so")
        shutil.copy(support.TEST_SERVER, self.server)
        with open(os.path.join(folder, "test_server.classes"), "w") as table:
            table.write("; written by hand\n[ProgID]\n%s=%s\n" % (support.PROGID, support.CLSID))
        self.home = tempfile.mkdtemp(prefix="zendrik-empty-home-")
        self.addCleanup(shutil.rmtree, self.home)

    def run_script(self, body):
        """Runs body in a fresh interpreter whose configuration home has no registry at all."""
        code = "import automation, automation_support as support\nserver = %r\n" % self.server
        result = support.run_python(code + textwrap.dedent(body), XDG_CONFIG_HOME=self.home,
                                    PYTHONPATH=os.environ["PYTHONPATH"] + os.pathsep
                                    + os.path.dirname(support.__file__))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.home, "zendrik", "registry")),
                         "nothing was written to a registry")
        return result.stdout.split()

    def test_objects_come_from_the_file_by_progid_and_clsid(self):
        out = self.run_script("""
            for name in (support.PROGID, support.PROGID.lower(), support.CLSID):
                with automation.create_from_library(name, server) as obj:
                    print(obj.Take(), obj.Echo("x"), type(obj).__mro__[1].__name__)
            try:
                automation.Dispatch(support.PROGID)  # the registry's way stays the registry's
            except automation.AutomationOSError as error:
                print(hex(error.hresult))
            kept = automation.create_from_library(support.PROGID, server)
            automation._runtime.CoFreeUnusedLibraries()
            print(support.is_loaded(server))
            kept.close()
            automation._runtime.CoFreeUnusedLibraries()
            print(support.is_loaded(server))
            """)
        self.assertEqual(out, ["3", "x", "Dispatch"] * 3 + [hex(CO_E_CLASSSTRING), "True", "False"])

    def test_failures_name_the_file_or_the_table(self):
        out = self.run_script("""
            for name, path in (("No.Such.Class", server), (support.PROGID, "/nonexistent/server.so"),
                               ("{nonsense}", server)):
                try:
                    automation.create_from_library(name, path)
                except automation.AutomationOSError as error:
                    print(hex(error.hresult), error.detail.replace(" ", "_"))
            """)
        table = self.server[:-3] + ".classes"
        self.assertEqual(out[0], hex(CO_E_CLASSSTRING))
        self.assertIn(table, out[1])
        self.assertEqual(out[2], hex(MOD_NOT_FOUND))
        self.assertIn("/nonexistent/server.so", out[3])
        self.assertEqual(out[4], hex(CO_E_CLASSSTRING))

    def test_the_package_knows_its_own_server(self):
        import automation
        self.assertEqual(automation.SERVER, os.path.join(os.path.realpath(support.LIBRARY_DIR), "zendrik.so"))
        self.assertTrue(os.path.isfile(automation.SERVER[:-3] + ".classes"))


if __name__ == "__main__":
    unittest.main()
