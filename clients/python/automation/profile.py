"""The port parameters a new object loads, in the library's profile ([Zendrik] in zendrik.ini),
read and written through the platform's own profile functions (same parser, lock and atomic
replace as the library; every other line of the file stays).

    from automation import profile
    profile.write("COM1", 115200)                 # 8 data bits, no parity, 1 stop bit, no handshake
    profile.write("COM2", 9600, parity="even", data_bits=7)
    profile.update(port="COM3")                   # change some keys, keep the others
    print(profile.read())                         # PortSettings(port='COM3', baud_rate=9600, ...)

An object reads the profile when it is created: write first, then create the object.
"""

from typing import NamedTuple, Union

from . import _errors, _platform, ports

FILE = "zendrik.ini"
SECTION = "Zendrik"
PARITY = ("none", "odd", "even", "mark", "space")
STOP_BITS = ("1", "1.5", "2")
HANDSHAKE = ("none", "xon/xoff", "rts/cts", "dtr/dsr")
# Key, field, in the order the library stores them.
_KEYS = (("Port", "port"), ("Baudrate", "baud_rate"), ("Parity", "parity"), ("Size", "data_bits"),
         ("Stopbits", "stop_bits"), ("Handshake", "handshake"), ("Receive Buffer", "receive_buffer"),
         ("Transmit Buffer", "transmit_buffer"))
_ABSENT = 9999  # the library's default for "Port": absent means COM2


class PortSettings(NamedTuple):
    """The eight settings as an object loads them. A stored code outside the tables (which
    makes OpenPort fail) stays a number: port, parity, stop_bits and handshake are then int."""
    port: Union[str, int] = "COM2"
    baud_rate: int = 9600
    parity: Union[str, int] = "none"
    data_bits: int = 8
    stop_bits: Union[str, int] = "1"
    handshake: Union[str, int] = "none"
    receive_buffer: int = 100
    transmit_buffer: int = 100

    def __str__(self) -> str:
        return "%s, %d bit/s, %s data bits, parity %s, %s stop bit(s), handshake %s" % (
            self.port, self.baud_rate, self.data_bits, self.parity, self.stop_bits, self.handshake)


def _stored(key: str, default: int) -> int:
    value = _platform.GetPrivateProfileIntA(SECTION.encode(), key.encode(), default, FILE.encode())
    return value - (1 << 32) if value >= 1 << 31 else value


def _named(names, code):
    return names[code] if 0 <= code < len(names) else code


def read() -> PortSettings:
    """The settings a new object loads, with the library's defaults for absent or zero keys."""
    port = _stored("Port", _ABSENT)
    port = 1 if port == _ABSENT else port
    return PortSettings(
        port=ports.NAMES[port] if 0 <= port < len(ports.NAMES) else port,
        baud_rate=(_stored("Baudrate", 0) & 0xFFFFFFFF) or 9600,
        parity=_named(PARITY, _stored("Parity", 0) & 0xFF),
        data_bits=(_stored("Size", 0) & 0xFF) or 8,
        stop_bits=_named(STOP_BITS, _stored("Stopbits", 0) & 0xFF),
        handshake=_named(HANDSHAKE, _stored("Handshake", 0) & 0xFF),
        receive_buffer=(_stored("Receive Buffer", 0) & 0xFFFFFFFF) or 100,
        transmit_buffer=(_stored("Transmit Buffer", 0) & 0xFFFFFFFF) or 100)


def _code(field: str, value) -> int:
    """The stored integer of a field, from the names above (or the count for stop bits)."""
    if field == "port":
        return ports.number(value) - 1
    if field in ("parity", "handshake"):
        names = PARITY if field == "parity" else HANDSHAKE
        if isinstance(value, str) and value.strip().lower() in names:
            return names.index(value.strip().lower())
        raise ValueError("%s must be one of %s, not %r" % (field, ", ".join(names), value))
    if field == "stop_bits":
        text = value.strip() if isinstance(value, str) else "%g" % value if isinstance(value, (int, float)) else ""
        if text in STOP_BITS:
            return STOP_BITS.index(text)
        raise ValueError("stop_bits must be 1, 1.5 or 2, not %r" % (value,))
    if isinstance(value, bool) or not isinstance(value, int) or not 0 < value < 1 << 32:
        raise ValueError("%s must be a positive whole number, not %r" % (field, value))
    if field == "data_bits" and not 5 <= value <= 8:
        raise ValueError("data_bits must be 5..8, not %r" % (value,))
    return value


def _store(values: dict) -> None:
    for key, field in _KEYS:
        if field not in values:
            continue
        if not _platform.WritePrivateProfileStringA(SECTION.encode(), key.encode(), str(values[field]).encode(),
                                                    FILE.encode()):
            error = _errors.last_error()
            raise OSError(error.detail or "cannot store %s in %s: %s" % (key, FILE, error.text or "error %d" % error.code))


def write(port: str, baud_rate: int = 9600, *, parity: str = "none", data_bits: int = 8,
          stop_bits: Union[str, float] = "1", handshake: str = "none", receive_buffer: int = 100,
          transmit_buffer: int = 100) -> PortSettings:
    """Stores all eight settings, as the parameter dialog's OK does; returns what an object
    now loads. Nothing is stored when a value is refused (ValueError)."""
    given = dict(port=port, baud_rate=baud_rate, parity=parity, data_bits=data_bits, stop_bits=stop_bits,
                 handshake=handshake, receive_buffer=receive_buffer, transmit_buffer=transmit_buffer)
    _store({field: _code(field, value) for field, value in given.items()})
    return read()


def update(**changes) -> PortSettings:
    """Stores only the settings named (port="COM3", baud_rate=19200, ...); the others keep
    their stored keys. Returns what an object now loads."""
    fields = {field for _, field in _KEYS}
    unknown = sorted(set(changes) - fields)
    if unknown:
        raise TypeError("unknown setting(s): %s (known: %s)" % (", ".join(unknown), ", ".join(f for _, f in _KEYS)))
    _store({field: _code(field, value) for field, value in changes.items()})
    return read()


__all__ = ["HANDSHAKE", "PARITY", "STOP_BITS", "PortSettings", "read", "update", "write"]
