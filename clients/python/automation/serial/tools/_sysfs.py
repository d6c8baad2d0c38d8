"""The machine's serial devices as sysfs describes them, read below a root folder ("/" for the
machine, a folder shaped like it in tests): the USB ids, serial number, location and names of
an adapter, and the fields a port listing shows. The same fields `zendrik-ports list` prints
from the comm layer's inventory. Pure: nothing but files below `root` is read."""

import glob
import os
import re

# The device families a port listing shows, in /dev.
FAMILIES = ("ttyS", "ttyUSB", "ttyXRUSB", "ttyACM", "ttyAMA", "rfcomm", "ttyAP", "ttyGS")


class ListPortInfo:
    """One port: device, name, description, hwid, and for USB devices vid, pid,
    serial_number, location, manufacturer, product and interface (None where unknown);
    com_ports: the COM names mapped to it."""

    def __init__(self, device, skip_link_detection=False):
        self.device = device
        self.name = os.path.basename(device)
        self.description = "n/a"
        self.hwid = "n/a"
        self.vid = None
        self.pid = None
        self.serial_number = None
        self.location = None
        self.manufacturer = None
        self.product = None
        self.interface = None
        self.subsystem = None
        self.usb_device_path = None
        self.usb_interface_path = None
        self.device_path = None
        self.com_ports = []

    def usb_description(self):
        if self.interface is not None:
            return "{} - {}".format(self.product, self.interface)
        if self.product is not None:
            return self.product
        return self.name

    def usb_info(self):
        return "USB VID:PID={:04X}:{:04X}{}{}".format(
            self.vid or 0, self.pid or 0,
            " SER={}".format(self.serial_number) if self.serial_number is not None else "",
            " LOCATION={}".format(self.location) if self.location is not None else "")

    def apply_usb_info(self):
        self.description = self.usb_description()
        self.hwid = self.usb_info()

    def _key(self):
        return [int(part) if part.isdigit() else part for part in re.split(r"(\d+)", self.device)]

    def __eq__(self, other):
        return isinstance(other, ListPortInfo) and self.device == other.device

    def __hash__(self):
        return hash(self.device)

    def __lt__(self, other):
        if not isinstance(other, ListPortInfo):
            return NotImplemented
        return self._key() < other._key()

    def __str__(self):
        return "{} - {}".format(self.device, self.description)

    def __getitem__(self, index):
        """The older tuple form: (device, description, hwid)."""
        return (self.device, self.description, self.hwid)[index]

    def __repr__(self):
        return "<ListPortInfo %s>" % self.device


def _read_line(folder, name):
    try:
        with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as file:
            return file.readline().strip()
    except OSError:
        return None


def _inside(root, path):
    """`path` (absolute, of the machine) below `root`."""
    return os.path.join(root, path.lstrip("/")) if root not in ("", "/") else path


def _outside(root, path):
    """A path below `root` as the machine would name it."""
    if root in ("", "/"):
        return path
    return "/" + os.path.relpath(path, root)


def describe(root, device, is_link=False):
    """The fields of one device node ("/dev/ttyUSB0", as the machine names it)."""
    info = ListPortInfo(device)
    real = device
    if is_link:
        real = _outside(root, os.path.realpath(_inside(root, device)))
    sys_device = _inside(root, "/sys/class/tty/%s/device" % os.path.basename(real))
    if os.path.exists(sys_device):
        info.device_path = os.path.realpath(sys_device)
        info.subsystem = os.path.basename(os.path.realpath(os.path.join(info.device_path, "subsystem")))
    if info.subsystem == "usb-serial":
        info.usb_interface_path = os.path.dirname(info.device_path)
    elif info.subsystem == "usb":
        info.usb_interface_path = info.device_path
    if info.usb_interface_path is not None:
        usb = info.usb_device_path = os.path.dirname(info.usb_interface_path)
        try:
            interfaces = int(_read_line(usb, "bNumInterfaces") or "1")
        except ValueError:
            interfaces = 1
        for field, name in (("vid", "idVendor"), ("pid", "idProduct")):
            try:
                setattr(info, field, int(_read_line(usb, name) or "", 16))
            except ValueError:
                pass
        info.serial_number = _read_line(usb, "serial")
        # A device with several interfaces (a four-port adapter) is located by the interface.
        info.location = os.path.basename(info.usb_interface_path if interfaces > 1 else usb)
        info.manufacturer = _read_line(usb, "manufacturer")
        info.product = _read_line(usb, "product")
        info.interface = _read_line(info.usb_interface_path, "interface")
    if info.subsystem in ("usb", "usb-serial"):
        info.apply_usb_info()
    elif info.subsystem == "pnp":
        info.description = info.name
        info.hwid = _read_line(info.device_path, "id") or "n/a"
    elif info.subsystem == "amba":
        info.description = info.name
        info.hwid = os.path.basename(info.device_path)
    if is_link:
        info.hwid += " LINK={}".format(real)
    return info


def _links(root, devices):
    """Links in /dev and /dev/serial/by-* that lead to one of the devices."""
    wanted = {os.path.realpath(_inside(root, device)) for device in devices}
    found = []
    for pattern in ("/dev/*", "/dev/serial/by-id/*", "/dev/serial/by-path/*"):
        for path in glob.glob(_inside(root, pattern)):
            if os.path.islink(path) and os.path.realpath(path) in wanted:
                found.append(_outside(root, path))
    return found


def comports(root="/", include_links=False, port_map=None):
    """The ports below `root`, sorted with ttyS2 before ttyS10. A ttyS node of the platform
    bus has no UART behind it and is left out. port_map: {"COM1": device path, ...}, whose
    names end up in each entry's com_ports."""
    devices = []
    for family in FAMILIES:
        devices += [_outside(root, path) for path in glob.glob(_inside(root, "/dev/%s*" % family))]
    entries = [describe(root, device) for device in devices]
    if include_links:
        entries += [describe(root, link, is_link=True) for link in _links(root, devices)]
    entries = [entry for entry in entries if entry.subsystem != "platform"]
    if port_map:
        for entry in entries:
            target = os.path.realpath(_inside(root, entry.device))
            entry.com_ports = sorted(name for name, path in port_map.items()
                                     if path.startswith("/") and os.path.realpath(_inside(root, path)) == target)
    return sorted(entries)
