"""The Python client against the test server: names, values, errors and object lifetime."""

import gc
import unittest

import automation_support as support

import automation
from automation import AutomationError

DISP_E_MEMBERNOTFOUND = 0x80020003
DISP_E_TYPEMISMATCH = 0x80020005
DISP_E_EXCEPTION = 0x80020009
DISP_E_OVERFLOW = 0x8002000A
DISP_E_BADPARAMCOUNT = 0x8002000E
CO_E_CLASSSTRING = 0x800401F3
REGDB_E_CLASSNOTREG = 0x80040154


def setUpModule():
    support.register_test_server()


class CreationTest(unittest.TestCase):
    def test_progid_and_clsid_text_name_the_same_class(self):
        self.assertEqual(automation.CLSIDFromProgID(support.PROGID), support.CLSID)
        self.assertEqual(automation.CLSIDFromProgID(support.PROGID.upper()), support.CLSID)
        for name in (support.PROGID, support.CLSID, support.CLSID.lower()):
            with self.subTest(name=name), automation.Dispatch(name) as obj:
                self.assertEqual(obj.Take(), 3)

    def test_unknown_classes_are_refused(self):
        for name, code in (("No.Such.Class", CO_E_CLASSSTRING), ("{nonsense}", CO_E_CLASSSTRING),
                           ("{00000000-0000-0000-0000-00000000ABCD}", REGDB_E_CLASSNOTREG)):
            with self.subTest(name=name), self.assertRaises(AutomationError) as caught:
                automation.Dispatch(name)
            self.assertEqual(caught.exception.hresult, code)
        with self.assertRaises(AutomationError) as caught:
            automation.CLSIDFromProgID("No.Such.Class")
        self.assertEqual(caught.exception.hresult, CO_E_CLASSSTRING)


class MemberTest(unittest.TestCase):
    def setUp(self):
        self.obj = automation.Dispatch(support.PROGID)
        self.addCleanup(self.obj.close)

    def test_looking_at_a_method_never_runs_it(self):
        self.assertTrue(hasattr(self.obj, "Close"))
        take = self.obj.Take
        self.assertTrue(callable(take))
        self.assertEqual(self.obj.Calls, 0)
        self.assertFalse(self.obj.Closed)
        self.assertEqual(take(), 3)
        self.assertEqual(self.obj.take(), 2, "names match without regard to case")
        self.assertEqual(self.obj.Calls, 2)
        self.obj.Close()
        self.assertTrue(self.obj.Closed)

    def test_values_cross_as_their_matching_kinds(self):
        values = [None, True, False, 0, -1, 2**31 - 1, -2**31, 2**31, -2**63, 2**63 - 1, 1.5,
                  -0.25, "", "Port COM1", "\u00e4\u00f6\u00fc\u20ac", "a\0b", "\U0001F600"]
        for value in values:
            with self.subTest(value=value):
                echoed = self.obj.Echo(value)
                self.assertEqual(echoed, value)
                self.assertIs(type(echoed), type(value))
        self.assertEqual(self.obj.Version(), 1.5)
        self.assertEqual(self.obj.EchoShort("12"), 12)
        self.assertEqual(self.obj.EchoShort(True), -1)
        self.assertEqual(self.obj.EchoShort(2.5), 2)
        self.assertEqual(self.obj.EchoText(5), "5")
        self.assertEqual(self.obj.Add("12", "30"), 42, "each text from its own slice")
        long_text = "\u00e4" + "x" * 5000  # longer than the object's text buffer
        self.assertEqual(self.obj.EchoText(long_text), long_text)
        self.obj.Value = long_text
        self.assertEqual(self.obj.Value, long_text)
        with self.assertRaises(OverflowError):
            self.obj.Echo(2**63)
        with self.assertRaises(TypeError):
            self.obj.Echo(object())

    def test_bytes_cross_as_byte_arrays_and_come_back_as_bytes(self):
        data = bytes(range(256)) * 17
        for value in (b"", b"\0\xff", bytearray(data), memoryview(data)[1:], memoryview(bytearray(b"xy"))):
            with self.subTest(value=bytes(value)[:4]):
                echoed = self.obj.Echo(value)
                self.assertIs(type(echoed), bytes)
                self.assertEqual(echoed, bytes(value))
        growing = bytearray(b"a")
        self.obj.Echo(growing)
        growing.extend(b"bc")  # the call gave its hold on the buffer back
        self.assertEqual(self.obj.Echo(growing), b"abc")
        with self.assertRaises(AutomationError) as caught:
            self.obj.Echo(memoryview(data)[::2])
        self.assertEqual((caught.exception.hresult, caught.exception.arg_index), (DISP_E_TYPEMISMATCH, 0))
        self.obj.Value = b"raw"
        self.assertEqual(self.obj.Value, b"raw")

    def test_properties_are_read_and_assigned(self):
        self.assertIsNone(self.obj.Value)
        self.obj.Value = "x"
        self.assertEqual(self.obj.Value, "x")
        self.obj.value = 7
        self.assertEqual(self.obj.Value, 7)
        with self.assertRaises(AutomationError) as caught:
            self.obj.Calls = 3
        self.assertEqual(caught.exception.hresult, DISP_E_MEMBERNOTFOUND)

    def test_unknown_names_are_attribute_errors(self):
        self.assertFalse(hasattr(self.obj, "NoSuchMember"))
        with self.assertRaises(AttributeError):
            self.obj.NoSuchMember = 1
        with self.assertRaises(AttributeError):
            self.obj._private

    def test_refused_calls_name_the_code_and_argument(self):
        cases = [
            (lambda: self.obj.EchoShort(40000), DISP_E_OVERFLOW, 0),
            (lambda: self.obj.Add(1, "x"), DISP_E_TYPEMISMATCH, 1),
            (lambda: self.obj.Add("x", 1), DISP_E_TYPEMISMATCH, 0),
            (lambda: self.obj.Echo(), DISP_E_BADPARAMCOUNT, None),
            (lambda: self.obj.Take(1), DISP_E_BADPARAMCOUNT, None),
            (lambda: self.obj.Echo(*range(9)), DISP_E_BADPARAMCOUNT, None),  # more than a frame holds
            # Values Python cannot pass, refused before the call like the object's own refusals.
            (lambda: self.obj.Add(1, b"x"), DISP_E_TYPEMISMATCH, 1),
            (lambda: self.obj.Add(2**64, 1), DISP_E_OVERFLOW, 0),
            (lambda: self.obj.Echo(*range(8), object()), DISP_E_TYPEMISMATCH, 8),
        ]
        for call, code, index in cases:
            with self.subTest(code=hex(code), index=index), self.assertRaises(AutomationError) as caught:
                call()
            self.assertEqual(caught.exception.hresult, code)
            self.assertEqual(caught.exception.arg_index, index)
        self.assertEqual(self.obj.Calls, 0, "no refused call ran")
        with self.assertRaises(AutomationError) as caught:
            self.obj.Fail()
        self.assertEqual(caught.exception.hresult, DISP_E_EXCEPTION)
        self.assertEqual(caught.exception.description, "refused on purpose")
        # The object's exception record is reused; a refusal that leaves it alone must not
        # see (and free again) the texts of the one before.
        with self.assertRaises(AutomationError) as caught:
            self.obj.Echo()
        self.assertEqual((caught.exception.hresult, caught.exception.description), (DISP_E_BADPARAMCOUNT, None))

    def test_objects_travel_as_arguments_and_results(self):
        with automation.Dispatch(support.PROGID) as other:
            other.Value = "inner"
            returned = self.obj.Echo(other)
            self.assertIsInstance(returned, automation.Dispatch)
            self.assertEqual(returned.Value, "inner")
            returned.close()


class LifetimeTest(unittest.TestCase):
    def test_released_objects_let_the_server_unload(self):
        obj = automation.Dispatch(support.PROGID)
        method = obj.Take
        automation._dispatch.rt.CoFreeUnusedLibraries()
        self.assertTrue(support.is_loaded(support.TEST_SERVER))
        del obj
        gc.collect()
        automation._dispatch.rt.CoFreeUnusedLibraries()
        self.assertTrue(support.is_loaded(support.TEST_SERVER), "a bound method keeps its object")
        del method
        gc.collect()
        automation._dispatch.rt.CoFreeUnusedLibraries()
        self.assertFalse(support.is_loaded(support.TEST_SERVER))

    def test_closed_objects_refuse_use(self):
        obj = automation.Dispatch(support.PROGID)
        obj.close()
        obj.close()
        with self.assertRaises(ValueError):
            obj.Take()
        self.assertIn("closed", repr(obj))

    def test_objects_still_held_at_exit_are_released(self):
        # The check is registered before the package is imported, so it runs after the
        # package's own exit handler: by then the server must have been released and unloaded.
        code = """if True:
            import atexit, os, sys
            import automation_support as support
            def check():
                os._exit(0 if not support.is_loaded(support.TEST_SERVER) else 3)
            atexit.register(check)
            import automation
            kept = automation.Dispatch(support.PROGID)
            cycle = [kept]
            cycle.append(cycle)
            kept.Value = "held"
            """
        result = support.run_python(code, PYTHONPATH=support.os.environ["PYTHONPATH"] + ":" +
                                    support.os.path.dirname(support.__file__))
        self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    unittest.main()
