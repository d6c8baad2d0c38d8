#!/usr/bin/env python3
"""Reads and writes holding registers of a Modbus RTU slave, with the serial API of pyserial
scripts (from automation import serial): binary frames, CRCs of any value, answers ended by
their length or the time-out.

    modbus_rtu.py PORT [--unit N] [--baudrate B] [--count N] [--write ADDRESS VALUE...]

PORT is COM1..COM4, a device path, or an rfc2217:// or socket:// address. Reads registers 0
to count-1, writes the given values from ADDRESS on (function 16), and reads them again.
Exit status: 0 done, 1 no or a wrong answer, 2 a wrong command line.
"""

import argparse
import struct
import sys

from automation import serial


class ModbusError(Exception):
    pass


def crc16(data):
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def with_crc(pdu):
    return pdu + struct.pack("<H", crc16(pdu))


def transact(port, unit, request, answer_length):
    """Sends one request and returns the answer's PDU after the unit (function code first)."""
    port.reset_input_buffer()  # a late answer to an earlier request is no answer to this one
    port.write(with_crc(struct.pack(">B", unit) + request))
    head = port.read(3)  # unit, function, and a byte count or an exception code
    if len(head) < 3:
        raise ModbusError("no answer from unit %d within %s s" % (unit, port.timeout))
    length = 5 if head[1] & 0x80 else answer_length(head)
    frame = head + port.read(length - 3)
    if len(frame) < length or crc16(frame[:-2]) != struct.unpack("<H", frame[-2:])[0]:
        raise ModbusError("a broken answer: %s" % frame.hex(" "))
    if frame[0] != unit or frame[1] & 0x7F != request[0]:
        raise ModbusError("an answer to another request: %s" % frame.hex(" "))
    if frame[1] & 0x80:
        raise ModbusError("unit %d refused function %d: exception %d" % (unit, request[0], frame[2]))
    return frame[1:-2]


def read_holding_registers(port, unit, address, count):
    pdu = transact(port, unit, struct.pack(">BHH", 3, address, count), lambda head: 5 + head[2])
    return list(struct.unpack(">%dH" % count, pdu[2:2 + 2 * count]))


def write_holding_registers(port, unit, address, values):
    request = struct.pack(">BHHB", 16, address, len(values), 2 * len(values)) + struct.pack(">%dH" % len(values), *values)
    transact(port, unit, request, lambda head: 8)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("port")
    parser.add_argument("--unit", type=int, default=1)
    parser.add_argument("--baudrate", type=int, default=19200)
    parser.add_argument("--count", type=int, default=4)
    parser.add_argument("--write", type=lambda text: int(text, 0), nargs="+", metavar="ADDRESS VALUE")
    options = parser.parse_args()
    if options.write is not None and len(options.write) < 2:
        parser.error("--write takes an address and at least one value")
    try:
        with serial.serial_for_url(options.port, options.baudrate, timeout=1) as port:
            print("read   %s" % " ".join(map(str, read_holding_registers(port, options.unit, 0, options.count))))
            if options.write:
                address, values = options.write[0], options.write[1:]
                write_holding_registers(port, options.unit, address, values)
                print("wrote  %d: %s" % (address, " ".join(map(str, values))))
                print("read   %s" % " ".join(map(str, read_holding_registers(port, options.unit, 0, options.count))))
    except (serial.SerialException, ValueError, ModbusError) as error:
        sys.exit("modbus_rtu.py: %s" % error)


if __name__ == "__main__":
    main()
