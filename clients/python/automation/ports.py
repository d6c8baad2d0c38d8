"""The COM1..COM4 device map and the machine's serial devices, through the comm layer's own
functions (the ones the library opens its ports with and zendrik-ports uses).

    from automation import ports
    ports.map("COM1", "/dev/ttyUSB0")     # or a stable /dev/serial/by-id/... name
    ports.device("COM1")                  # '/dev/ttyUSB0'; an unmapped port gives /dev/ttyS0..3
    for device in ports.list():
        print(device.path, device.state, device.ports, device.by_id)
    ports.unmap("COM1")
"""

from typing import Dict, List, NamedTuple, Optional

from . import _errors, _platform

NAMES = ("COM1", "COM2", "COM3", "COM4")
_ERROR_INVALID_PARAMETER = 87


class SerialDevice(NamedTuple):
    """A serial device of this machine. state: "present", "no-uart" (a ttyS node without a
    UART behind it), "not-a-device" or "missing" (a port maps to it, but it does not exist)."""
    path: str
    state: str
    ports: List[str]   # the COM ports that map to it
    by_id: List[str]   # its /dev/serial/by-id names


def number(port: str) -> int:
    """1..4 for "COM1".."COM4" (any case); ValueError for anything else."""
    name = port.strip().upper() if isinstance(port, str) else ""
    if name not in NAMES:
        raise ValueError("%r is not a port: only COM1..COM4" % (port,))
    return NAMES.index(name) + 1


def entry(port: str) -> Optional[str]:
    """The device mapped to the port in ports.ini, or None when it has no entry."""
    value = _platform.port_map_entry(number(port))
    return value or None


def device(port: str) -> str:
    """The device the port opens: its entry, else /dev/ttyS0../dev/ttyS3."""
    return _platform.port_device_path(number(port))


def _change(port: str, path: Optional[str]) -> None:
    if path is not None and not isinstance(path, str):
        raise TypeError("%s: a device is a path as a str, not a %s" % (port, type(path).__name__))
    encoded = None if path is None else path.encode(_platform.ANSI)
    if _platform.set_port_map_entry(number(port), encoded):
        return
    error = _errors.last_error()
    if error.code == _ERROR_INVALID_PARAMETER:
        raise ValueError("%s: %r cannot be stored as its device: it must be an absolute path on one line"
                         % (port, path))
    raise OSError(error.detail or "cannot store the map of %s: %s" % (port, error.text or "error %d" % error.code))


def map(port: str, path: str) -> None:  # noqa: A001  (the tool's word)
    """Maps the port to a device (an absolute path; it need not exist yet). Other lines of
    ports.ini, comments included, stay as they were."""
    _change(port, path)


def unmap(port: str) -> None:
    """Removes the port's entry: it opens /dev/ttyS0../dev/ttyS3 again."""
    _change(port, None)


def list() -> List[SerialDevice]:  # noqa: A001  (the tool's word)
    """The serial devices (ttyS*, ttyUSB*, ttyACM* and every mapped device), links followed,
    sorted by path with ttyS2 before ttyS10, as zendrik-ports list shows them."""
    devices = []
    for line in _platform.serial_inventory().splitlines():
        path, state, mapped, names = line.split("\t")
        devices.append(SerialDevice(path, state, mapped.split(), names.split()))
    return devices


def by_id() -> Dict[str, str]:
    """{/dev/serial/by-id name: the device node it points at}."""
    return {name: device.path for device in list() for name in device.by_id}


__all__ = ["NAMES", "SerialDevice", "by_id", "device", "entry", "list", "map", "number", "unmap"]
