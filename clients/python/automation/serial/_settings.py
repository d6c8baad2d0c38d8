"""Pure rules of the serial API: which settings are valid, how they become the port object's
integer properties, how time-outs in seconds become milliseconds, and which port names and
URLs the object opens. Nothing here touches a device."""

import math

from ._constants import (EIGHTBITS, FIVEBITS, PARITY_EVEN, PARITY_MARK, PARITY_NONE, PARITY_ODD,
                         PARITY_SPACE, SEVENBITS, SIXBITS, STOPBITS_ONE, STOPBITS_ONE_POINT_FIVE,
                         STOPBITS_TWO)
from ._exceptions import SerialException

BAUDRATES = (50, 75, 110, 134, 150, 200, 300, 600, 1200, 1800, 2400, 4800, 9600, 19200, 38400,
             57600, 115200, 230400, 460800, 500000, 576000, 921600, 1000000, 1152000, 1500000,
             2000000, 2500000, 3000000, 3500000, 4000000)
BYTESIZES = (FIVEBITS, SIXBITS, SEVENBITS, EIGHTBITS)
PARITIES = (PARITY_NONE, PARITY_EVEN, PARITY_ODD, PARITY_MARK, PARITY_SPACE)
STOPBITS = (STOPBITS_ONE, STOPBITS_ONE_POINT_FIVE, STOPBITS_TWO)

# The keys of get_settings and apply_settings, in the order apply_settings sets them.
SAVED_SETTINGS = ("baudrate", "bytesize", "parity", "stopbits", "xonxoff", "dsrdtr", "rtscts",
                  "timeout", "write_timeout", "inter_byte_timeout")

# The port object's codes.
PARITY_CODES = {PARITY_NONE: 0, PARITY_ODD: 1, PARITY_EVEN: 2, PARITY_MARK: 3, PARITY_SPACE: 4}
STOPBITS_CODES = {STOPBITS_ONE: 0, STOPBITS_ONE_POINT_FIVE: 1, STOPBITS_TWO: 2}
HANDSHAKE_NONE, HANDSHAKE_XONXOFF, HANDSHAKE_RTSCTS, HANDSHAKE_DTRDSR = range(4)

# The longest wait the object's 32-bit millisecond properties hold; longer means "no end".
_MAX_MS = 2**31 - 1


def baudrate(value):
    try:
        rate = int(value)
    except TypeError:
        raise ValueError("Not a valid baudrate: {!r}".format(value)) from None
    if rate < 0:
        raise ValueError("Not a valid baudrate: {!r}".format(value))
    if rate > _MAX_MS:
        raise ValueError("Not a valid baudrate: {!r}".format(value))
    return rate


def bytesize(value):
    if value not in BYTESIZES:
        raise ValueError("Not a valid byte size: {!r}".format(value))
    return value


def parity(value):
    if value not in PARITIES:
        raise ValueError("Not a valid parity: {!r}".format(value))
    return value


def stopbits(value):
    if value not in STOPBITS:
        raise ValueError("Not a valid stop bit size: {!r}".format(value))
    return value


def timeout(value):
    """None (wait without end) or a number of seconds >= 0."""
    if value is not None:
        try:
            value + 1
        except TypeError:
            raise ValueError("Not a valid timeout: {!r}".format(value)) from None
        if value < 0:
            raise ValueError("Not a valid timeout: {!r}".format(value))
    return value


def milliseconds(seconds):
    """A time-out in seconds as the object's milliseconds: None -> -1 (no end), 0 -> 0 (take
    what is there), anything above 0 at least 1 ms (rounded up, so a short wait never turns
    into no wait), beyond 24 days -> -1."""
    if seconds is None:
        return -1
    if seconds <= 0:
        return 0
    if seconds * 1000 >= _MAX_MS:
        return -1
    return max(1, math.ceil(seconds * 1000))


def handshake(xonxoff, rtscts, dsrdtr):
    """The object's one handshake for the three flags. It drives one kind of flow control at a
    time, so two at once is refused rather than half honoured."""
    chosen = [code for flag, code in ((xonxoff, HANDSHAKE_XONXOFF), (rtscts, HANDSHAKE_RTSCTS),
                                      (dsrdtr, HANDSHAKE_DTRDSR)) if flag]
    if len(chosen) > 1:
        raise ValueError("this port takes one flow control at a time: xonxoff={!r}, rtscts={!r}, dsrdtr={!r}"
                         .format(xonxoff, rtscts, dsrdtr))
    return chosen[0] if chosen else HANDSHAKE_NONE


def flags(code):
    """(xonxoff, rtscts, dsrdtr) for the object's handshake code."""
    return code == HANDSHAKE_XONXOFF, code == HANDSHAKE_RTSCTS, code == HANDSHAKE_DTRDSR


def setting_of_code(codes, code, default):
    for value, known in codes.items():
        if known == code:
            return value
    return default


def to_bytes(data):
    """What write takes: bytes-like objects and sequences of byte values; never a str, whose
    encoding the script must choose."""
    if isinstance(data, bytes):
        return data
    if isinstance(data, (bytearray, memoryview)):
        return bytes(data)
    if isinstance(data, str):
        raise TypeError("unicode strings are not supported, please encode to bytes: {!r}".format(data))
    return bytes(bytearray(data))


# Options a URL of the serial API may carry that change nothing here: the object logs through
# ZENDRIK_TRACE, watches the modem lines itself and has its own network time-outs.
_HARMLESS_OPTIONS = {
    "rfc2217": {"logging", "ign_set_control", "poll_modem", "timeout"},
    "socket": {"logging"},
}


def port_name(url):
    """The name the port object opens for a port or URL: "COM1".."COM4", a device path, or
    rfc2217:// and socket:// with host and port, their options checked and dropped.
    ValueError for a scheme the object cannot open, SerialException for a malformed address."""
    if not isinstance(url, str):
        raise ValueError('"port" must be None or a string, not {}'.format(type(url)))
    if "://" not in url:
        return url
    # Imported here: urllib costs a script that opens a device path a third of its start-up.
    from urllib.parse import parse_qs, urlsplit
    scheme = url.split("://", 1)[0].lower()
    if scheme not in _HARMLESS_OPTIONS:
        raise ValueError("invalid URL, protocol {!r} not known".format(scheme))
    form = '"{}://<host>:<port>[?option[&option...]]"'.format(scheme)
    try:
        parts = urlsplit(url)
        host, port = parts.hostname, parts.port
        if not host or port is None or parts.path not in ("", "/"):
            raise ValueError("host and port are required")
        for option in parse_qs(parts.query, keep_blank_values=True):
            if option not in _HARMLESS_OPTIONS[scheme]:
                raise ValueError("unknown option: {!r}".format(option))
    except ValueError as error:
        raise SerialException("expected a string in the form {}: {}".format(form, error)) from None
    if not 0 <= port < 65536:
        raise SerialException("expected a string in the form {}: port not in range 0...65535".format(form))
    shown = "[%s]" % host if ":" in host else host
    return "%s://%s:%d" % (scheme, shown, port)
