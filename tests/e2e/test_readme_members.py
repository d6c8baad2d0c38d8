"""The member tables of the README against the objects' dispatch tables, so the two never
drift: names and order through the member ids, nothing missing behind the last row, and each
row's kind (property or method, arguments, result) through the objects' answers to Invoke.
Runs without a desktop, every port mapped to a missing device, so no member waits or touches
a real line."""

import os
import subprocess
import sys
import tempfile
import unittest

import e2e_support as e2e

_home = tempfile.TemporaryDirectory(prefix="zendrik-readme-")
os.environ.update(XDG_CONFIG_HOME=_home.name, ZENDRIK_DESKTOP="none")
os.environ.pop("ZENDRIK_INSPECT", None)
os.makedirs(os.path.join(_home.name, "zendrik"), mode=0o700)
with open(os.path.join(_home.name, "zendrik", "ports.ini"), "w") as _ports:
    _ports.write("[Ports]\n" + "".join("COM%d=/nonexistent/tty%d\n" % (n, n) for n in range(1, 5)))
subprocess.run([e2e.BUILD_LAYOUT.tool("zendrik-regsvr"), "-s", e2e.BUILD_LAYOUT.module], check=True)

import automation  # noqa: E402  (after the environment is set)
from automation import _native, _runtime as rt  # noqa: E402

S_OK = 0
DISP_E_MEMBERNOTFOUND, DISP_E_TYPEMISMATCH = 0x80020003, 0x80020005
DISP_E_OVERFLOW, DISP_E_BADPARAMCOUNT = 0x8002000A, 0x8002000E
METHOD = rt.DISPATCH_METHOD | rt.DISPATCH_PROPERTYGET

# The words of the README's Arguments and Result columns: sample arguments, and how many of
# them a caller may leave out.
ARGUMENTS = {"—": [], "text": [""], "16-bit integer": [65], "32-bit integer": [65], "bytes or text": [b"\0\xff"],
             "bytes or text, 32-bit integer (both optional)": [b"\n", 3], "property": None,
             "read-only property": None}
OPTIONAL = {"bytes or text, 32-bit integer (both optional)": 2}
# A value beyond each integer kind, and its kind's result.
BEYOND = {"16-bit integer": 40000, "32-bit integer": 2**31}
RESULTS = {"—": rt.VT_EMPTY, "Boolean": rt.VT_BOOL, "16-bit integer": rt.VT_I2, "32-bit integer": rt.VT_I4,
           "32-bit float": rt.VT_R4, "any": None, "text": rt.VT_BSTR, "bytes": rt.VT_ARRAY | rt.VT_UI1}
# Each class and its bases, nearest first.
CHAINS = {"V24Auto.Auto": ["V24Auto.Auto"],
          "Zendrik.V24Auto2": ["Zendrik.V24Auto2", "V24Auto.Auto"],
          "Zendrik.V24Auto3": ["Zendrik.V24Auto3", "Zendrik.V24Auto2", "V24Auto.Auto"],
          "Zendrik.V24Port": ["Zendrik.V24Port"]}


def member_tables():
    """{ProgID: [(name, arguments, result)]}, read by the same code that derives the Python
    client's member metadata and typed stub from the README at build time."""
    sys.path.insert(0, os.path.join(e2e.SOURCE, "clients", "python"))
    try:
        import member_tables as generator
    finally:
        sys.path.pop(0)
    with open(os.path.join(e2e.SOURCE, "README.md"), encoding="utf-8") as file:
        tables = generator.parse(file.read())
    return {progid: [row[:3] for row in rows] for progid, rows in tables.items()}


def invoke(obj, dispid, flags, args=(), put=False):
    """(HRESULT, result kind, result) of one raw Invoke (a put names its one argument
    DISPID_PROPERTYPUT, which the flags say)."""
    assert put == bool(flags & rt.DISPATCH_PROPERTYPUT)
    return _native.invoke(obj._interface(), dispid, flags, tuple(args))


class ReadmeMembersTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tables = member_tables()

    def test_every_class_has_a_table(self):
        self.assertEqual(sorted(self.tables), sorted(CHAINS))

    def test_names_and_order_match_the_member_ids(self):
        for progid, chain in CHAINS.items():
            with automation.Dispatch(progid) as obj:
                for level, table_class in enumerate(chain):
                    rows = self.tables.get(table_class, [])
                    for position, (name, _, _) in enumerate(rows, 1):
                        with self.subTest(progid=progid, member=name):
                            self.assertEqual(obj._dispid(name), level << 16 | position)
                    with self.subTest(progid=progid, after=table_class):
                        beyond = level << 16 | (len(rows) + 1)
                        self.assertEqual(invoke(obj, beyond, METHOD, ())[0], DISP_E_MEMBERNOTFOUND,
                                         "a member behind the last row of %s" % table_class)

    def test_kinds_match_the_objects(self):
        for progid in CHAINS:
            with automation.Dispatch(progid) as obj:
                for position, (name, arguments, result) in enumerate(self.tables.get(progid, []), 1):
                    with self.subTest(progid=progid, member=name):
                        self.assertIn(arguments, ARGUMENTS)
                        self.assertIn(result, RESULTS)
                        if arguments in ("property", "read-only property"):
                            self.check_property(obj, position, arguments == "property", RESULTS[result])
                        else:
                            self.check_member(obj, position, ARGUMENTS[arguments], OPTIONAL.get(arguments, 0),
                                              BEYOND.get(arguments), RESULTS[result])

    def check_property(self, obj, dispid, writable, result):
        hr, kind, value = invoke(obj, dispid, rt.DISPATCH_PROPERTYGET)
        self.assertEqual(hr, S_OK)
        if result is None:  # any kind: read, written, read back
            self.assertEqual(invoke(obj, dispid, rt.DISPATCH_PROPERTYPUT, ["x"], put=True)[0], S_OK)
            self.assertEqual(invoke(obj, dispid, rt.DISPATCH_PROPERTYGET)[2], "x")
            return
        self.assertEqual(kind, result)
        # Its own value written back is taken; a read-only property takes none.
        expected = S_OK if writable else DISP_E_MEMBERNOTFOUND
        self.assertEqual(invoke(obj, dispid, rt.DISPATCH_PROPERTYPUT, [value], put=True)[0], expected)
        self.assertEqual(invoke(obj, dispid, rt.DISPATCH_PROPERTYGET)[2], value)

    def check_member(self, obj, dispid, args, optional, beyond, result):
        self.assertIn(invoke(obj, dispid, rt.DISPATCH_PROPERTYGET)[0],
                      (DISP_E_MEMBERNOTFOUND, DISP_E_BADPARAMCOUNT), "a method is no property")
        self.assertEqual(invoke(obj, dispid, METHOD, args + [0])[0], DISP_E_BADPARAMCOUNT)
        if args and not optional:
            self.assertEqual(invoke(obj, dispid, METHOD, args[:-1])[0], DISP_E_BADPARAMCOUNT)
        for left_out in range(1, optional + 1):
            self.assertEqual(invoke(obj, dispid, METHOD, args[:-left_out])[1], result, "may be left out")
        if args and isinstance(args[0], int):
            self.assertEqual(invoke(obj, dispid, METHOD, ["x"])[0], DISP_E_TYPEMISMATCH)
            self.assertEqual(invoke(obj, dispid, METHOD, [beyond])[0], DISP_E_OVERFLOW, "its range")
        hr, kind, _ = invoke(obj, dispid, METHOD, args)
        self.assertEqual((hr, kind), (S_OK, result))


if __name__ == "__main__":
    unittest.main()
