"""The sysfs reader of automation.serial.tools.list_ports on folders shaped like a machine's
/dev and /sys: a USB serial adapter, a four-port adapter's second interface, an ACM device,
a platform ttyS without a UART, a legacy 8250 port; and the machine's own."""

import os
import tempfile
import unittest

import automation_support  # noqa: F401  (a private configuration home)
from automation.serial.tools import _sysfs, list_ports


def _write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as file:
        file.write(text + "\n")


def _link(path, target):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    os.symlink(os.path.relpath(target, os.path.dirname(path)), path)


class Machine:
    """A root folder with the device nodes (plain files) and the sysfs links the kernel makes."""

    def __init__(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        os.makedirs(os.path.join(self.root, "sys/bus/usb-serial"))
        os.makedirs(os.path.join(self.root, "sys/bus/usb"))
        os.makedirs(os.path.join(self.root, "sys/bus/platform"))
        os.makedirs(os.path.join(self.root, "sys/bus/serial-base"))

    def path(self, relative):
        return os.path.join(self.root, relative)

    def usb_device(self, location, vid, pid, interfaces=1, **strings):
        device = self.path("sys/devices/pci0000:00/0000:00:14.0/usb1/" + location)
        _write(device + "/idVendor", vid)
        _write(device + "/idProduct", pid)
        _write(device + "/bNumInterfaces", " %d" % interfaces)
        for name, value in strings.items():
            _write(device + "/" + name, value)
        return device

    def tty(self, name, device, bus):
        _write(self.path("dev/" + name), "")
        _link(device + "/subsystem", self.path("sys/bus/" + bus))
        _link(self.path("sys/class/tty/%s/device" % name), device)

    def close(self):
        self.folder.cleanup()


class SysfsTest(unittest.TestCase):
    def setUp(self):
        self.machine = m = Machine()
        adapter = m.usb_device("1-1", "0403", "6001", serial="A50285BI", manufacturer="FTDI",
                               product="FT232R USB UART")
        m.tty("ttyUSB0", adapter + "/1-1:1.0/ttyUSB0", "usb-serial")
        quad = m.usb_device("1-2", "0403", "6011", interfaces=4, product="Quad RS232-HS")
        _write(quad + "/1-2:1.1/interface", "Quad RS232-HS B")
        m.tty("ttyUSB1", quad + "/1-2:1.1/ttyUSB1", "usb-serial")
        acm = m.usb_device("1-3", "2341", "0043", interfaces=2, manufacturer="Arduino (www.arduino.cc)")
        m.tty("ttyACM0", acm + "/1-3:1.0", "usb")
        m.tty("ttyS10", m.path("sys/devices/platform/serial8250"), "platform")
        m.tty("ttyS2", m.path("sys/devices/pnp0/00:02"), "serial-base")
        _write(m.path("dev/ttyS3"), "")  # a node sysfs knows nothing of
        _link(m.path("dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"), m.path("dev/ttyUSB0"))

    def tearDown(self):
        self.machine.close()

    def entries(self, **options):
        return {info.device: info for info in _sysfs.comports(self.machine.root, **options)}

    def test_fields_of_each_kind(self):
        found = _sysfs.comports(self.machine.root, port_map={"COM1": "/dev/ttyUSB0", "COM2": "/dev/ttyS2",
                                                              "COM3": "rfc2217://host:1", "COM4": "/dev/ttyUSB0"})
        self.assertEqual([info.device for info in found],
                         ["/dev/ttyACM0", "/dev/ttyS2", "/dev/ttyS3", "/dev/ttyUSB0", "/dev/ttyUSB1"])
        by = {info.device: info for info in found}
        rows = {
            "/dev/ttyUSB0": ("ttyUSB0", "FT232R USB UART", "USB VID:PID=0403:6001 SER=A50285BI LOCATION=1-1",
                             0x0403, 0x6001, "A50285BI", "1-1", "FTDI", "FT232R USB UART", None, ["COM1", "COM4"]),
            "/dev/ttyUSB1": ("ttyUSB1", "Quad RS232-HS - Quad RS232-HS B", "USB VID:PID=0403:6011 LOCATION=1-2:1.1",
                             0x0403, 0x6011, None, "1-2:1.1", None, "Quad RS232-HS", "Quad RS232-HS B", []),
            "/dev/ttyACM0": ("ttyACM0", "ttyACM0", "USB VID:PID=2341:0043 LOCATION=1-3:1.0", 0x2341, 0x0043,
                             None, "1-3:1.0", "Arduino (www.arduino.cc)", None, None, []),
            "/dev/ttyS2": ("ttyS2", "n/a", "n/a", None, None, None, None, None, None, None, ["COM2"]),
            "/dev/ttyS3": ("ttyS3", "n/a", "n/a", None, None, None, None, None, None, None, []),
        }
        for device, row in rows.items():
            info = by[device]
            with self.subTest(device=device):
                self.assertEqual((info.name, info.description, info.hwid, info.vid, info.pid, info.serial_number,
                                  info.location, info.manufacturer, info.product, info.interface,
                                  info.com_ports), row)
        self.assertEqual(tuple(by["/dev/ttyUSB0"]), ("/dev/ttyUSB0", "FT232R USB UART", rows["/dev/ttyUSB0"][2]))

    def test_links(self):
        self.assertNotIn("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", self.entries())
        link = self.entries(include_links=True)["/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"]
        self.assertEqual(link.vid, 0x0403)
        self.assertTrue(link.hwid.endswith(" LINK=/dev/ttyUSB0"), link.hwid)


class MachineTest(unittest.TestCase):
    def test_the_machine_own_ports(self):
        found = list_ports.comports(include_links=True)
        for info in found:
            self.assertTrue(os.path.exists(info.device))
        try:
            from serial.tools import list_ports_linux as peer  # Debian's python3-serial
        except ImportError:
            peer = None
        if peer:  # the peer reads the same machine: the same ports with the same fields
            fields = ("device", "name", "description", "hwid", "vid", "pid", "serial_number", "location",
                      "manufacturer", "product", "interface")
            rows = sorted(tuple(getattr(info, field) for field in fields) for info in found)
            self.assertEqual(rows, sorted(tuple(getattr(info, field) for field in fields)
                                          for info in peer.comports(include_links=True)))
        mapped = [name for info in found for name in info.com_ports]
        self.assertEqual(len(mapped), len(set(mapped)))  # a COM name maps to one device at most
        self.assertEqual(list(list_ports.grep("zendrik-no-such-device")), [])


if __name__ == "__main__":
    unittest.main()
