"""Modbus RTU through Zendrik.V24Port against a real slave (Debian's pymodbus serial server):
register values and CRCs of any byte value, NULs included, come back exact. The framing is
the test's own; the class only carries bytes."""

import os
import struct
import subprocess
import time
import unittest

from server_support import automation

SLAVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "modbus_slave.py")
UNIT = 17


def crc16(data):
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def frame(pdu):
    return pdu + struct.pack("<H", crc16(pdu))


def read_request(address, count):
    return frame(struct.pack(">BBHH", UNIT, 3, address, count))


def write_request(address, values):
    return frame(struct.pack(">BBHHB", UNIT, 16, address, len(values), 2 * len(values))
                 + struct.pack(">%dH" % len(values), *values))


class ModbusRtuTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # A child of its own: the slave's event loop must not wait on this thread's reads.
        # A peer program: without the sanitizer runtime that an instrumented test preloads.
        environment = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS")}
        cls.slave = subprocess.Popen(["/usr/bin/python3", SLAVE, str(UNIT), "0", "128", "65535", "4660"],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=environment)
        cls.path = cls.slave.stdout.readline().strip()
        if not cls.path:
            cls.slave.wait()
            raise AssertionError("the Modbus slave did not start")

    @classmethod
    def tearDownClass(cls):
        cls.slave.stdin.close()
        cls.slave.wait(10)
        cls.slave.stdout.close()

    def setUp(self):
        self.port = automation.Dispatch("Zendrik.V24Port")
        self.addCleanup(self.port.close)
        self.addCleanup(self.port.Close)
        self.port.Port = self.path
        self.port.BaudRate = 19200
        self.port.ReadTimeout = 2000
        self.assertTrue(self.port.Open(), automation.last_error())

    def exchange(self, request, answer_length):
        self.assertEqual(self.port.Write(request), len(request))
        answer = self.port.Read(answer_length)
        self.assertEqual(self.port.ReadStatus, 0, "the whole answer came: %r" % answer)
        self.assertEqual(crc16(answer), 0, "the CRC came through unaltered: %s" % answer.hex())
        return answer

    def test_read_write_and_read_back_holding_registers(self):
        answer = self.exchange(read_request(0, 4), 5 + 2 * 4)
        self.assertIsInstance(answer, bytes)
        # 0x0000, 0x0080 and 0xFFFF: NULs, a byte above 127 and 0xFF in the data.
        self.assertEqual(answer, frame(bytes.fromhex("1103 08 0000 0080 ffff 1234")))

        request = write_request(1, [0xFFFF, 0x0000, 0x0080])
        self.assertEqual(self.exchange(request, 8), frame(bytes.fromhex("1110 0001 0003")))

        answer = self.exchange(read_request(0, 4), 5 + 2 * 4)
        self.assertEqual(struct.unpack(">4H", answer[3:11]), (0x0000, 0xFFFF, 0x0000, 0x0080))
        self.port.Write(write_request(1, [0x0080, 0xFFFF, 0x1234]))  # as the other tests expect
        self.port.Read(8)

    def test_the_slave_refuses_too_many_registers(self):
        # An exception answer is shorter than asked: what came is returned at the time-out.
        self.port.ReadTimeout = 300
        self.assertEqual(self.port.Write(read_request(0, 126)), 8)
        answer = self.port.Read(5 + 2 * 126)
        self.assertEqual(self.port.ReadStatus, 1)
        self.assertEqual(answer, frame(bytes.fromhex("1183 03")))

    def test_an_answer_of_unknown_length_ends_at_the_silence_after_it(self):
        # RTU ends a frame by a pause. The total time-out is far off, so only the gap ends this
        # read early; the bound only tells the two apart.
        self.port.ReadTimeout = 10000
        self.port.InterByteTimeout = 50
        self.assertEqual(self.port.Write(read_request(1, 2)), 8)
        start = time.monotonic()
        answer = self.port.Read(256)
        self.assertLess(time.monotonic() - start, 5, "ended by the gap, not by the time-out")
        self.assertEqual(self.port.ReadStatus, 1)
        self.assertEqual(answer, frame(bytes.fromhex("1103 04 0080 ffff")))

    def test_header_first_then_the_length_it_names(self):
        # How an RTU master reads: three bytes, then as many as the byte count says, plus CRC.
        self.assertEqual(self.port.Write(read_request(0, 3)), 8)
        header = self.port.Read(3)
        self.assertEqual(header, bytes.fromhex("1103 06"))
        rest = self.port.Read(header[2] + 2)
        self.assertEqual(self.port.ReadStatus, 0)
        self.assertEqual(header + rest, frame(bytes.fromhex("1103 06 0000 0080 ffff")))
        self.assertEqual(self.port.BytesWaiting, 0)


if __name__ == "__main__":
    unittest.main()
