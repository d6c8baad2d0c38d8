"""examples/modbus_rtu.py against a real Modbus RTU slave (Debian's pymodbus), as written with
automation.serial, and the same file unchanged with Debian's pyserial behind its import."""

import os
import subprocess
import sys
import unittest

import server_support  # noqa: F401  (a private configuration home with the library registered)

HERE = os.path.dirname(os.path.abspath(__file__))
SLAVE = os.path.join(HERE, "modbus_slave.py")
EXAMPLE = os.path.join(HERE, os.pardir, os.pardir, os.pardir, "examples", "modbus_rtu.py")
PEER = os.path.join(HERE, "pyserial_as_automation")
UNIT = 17


class ModbusExampleTest(unittest.TestCase):
    def setUp(self):
        # Peers: without the sanitizer runtime that an instrumented test preloads.
        self.plain = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS")}
        self.slave = subprocess.Popen(["/usr/bin/python3", SLAVE, str(UNIT), "0", "128", "65535", "4660"],
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=self.plain)
        self.path = self.slave.stdout.readline().strip()
        self.assertTrue(self.path, "the Modbus slave did not start")

    def tearDown(self):
        self.slave.stdin.close()
        self.slave.wait(10)
        self.slave.stdout.close()

    def run_example(self, *args, peer=False, port=None):
        # Not on this process's inspector socket: a child serving it would take it over.
        env = {k: v for k, v in (self.plain if peer else os.environ).items() if k != "ZENDRIK_INSPECT"}
        if peer:
            env["PYTHONPATH"] = PEER
        return subprocess.run([sys.executable, EXAMPLE, port or self.path, "--unit", str(UNIT), *args],
                              env=env, capture_output=True, text=True, timeout=60)

    def test_read_write_read_on_both(self):
        # Each run leaves the registers as the next one expects them: written back in the end.
        for label, peer, values, before in (("automation.serial", False, ("0x0201", "0"), "0 128 65535 4660"),
                                            ("pyserial", True, ("128", "65535"), "0 513 0 4660")):
            with self.subTest(label):
                result = self.run_example("--write", "1", *values, peer=peer)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                written = " ".join(str(int(v, 0)) for v in values)
                after = "0 %s 4660" % written
                self.assertEqual(result.stdout, "read   %s\nwrote  1: %s\nread   %s\n" % (before, written, after))

    def test_errors_on_both(self):
        for peer in (False, True):
            with self.subTest(peer=peer):
                result = self.run_example("--count", "10", peer=peer)  # past the slave's four registers
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, "modbus_rtu.py: unit %d refused function 3: exception 2\n" % UNIT)
        result = self.run_example(port="/dev/zendrik-no-such-port")
        self.assertEqual(result.returncode, 1)
        self.assertIn("/dev/zendrik-no-such-port", result.stderr)


if __name__ == "__main__":
    unittest.main()
