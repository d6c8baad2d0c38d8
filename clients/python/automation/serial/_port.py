"""Serial: the serial API over one "Zendrik.V24Port" object. Settings are checked here with
the API's rules and handed to the object's properties; reads, writes and waits are single
calls of the object, which waits in the kernel (no polling) and dispatches the thread's
window messages meanwhile."""

import io

from .. import _errors
from .._dispatch import call_from_any_thread as _call_from_any_thread
from . import _settings as rules
from ._constants import EIGHTBITS, LF, PARITY_NONE, STOPBITS_ONE
from ._exceptions import PortNotOpenError, SerialException, SerialTimeoutException

_READ_COMPLETE, _READ_TIMED_OUT, _READ_LOST, _READ_CANCELLED = range(4)
_MAX_COUNT = 2**31 - 1


def _create_port_object():
    """The one place a port object is made: from the package's own server file, so no
    registration is needed and the registry is never read."""
    from .._dispatch import create_from_library
    return create_from_library("Zendrik.V24Port")


def _why():
    """The platform's account of the last failure, for an exception's text."""
    error = _errors.last_error()
    return error.detail or error.text or "error %d" % error.code


class Serial(io.RawIOBase):
    """A serial port: "COM1".."COM4" (through the port map), a device path, or an
    rfc2217:// or socket:// address. Opened at once when a port is given."""

    BAUDRATES = rules.BAUDRATES
    BYTESIZES = rules.BYTESIZES
    PARITIES = rules.PARITIES
    STOPBITS = rules.STOPBITS

    def __init__(self, port=None, baudrate=9600, bytesize=EIGHTBITS, parity=PARITY_NONE,
                 stopbits=STOPBITS_ONE, timeout=None, xonxoff=False, rtscts=False, write_timeout=None,
                 dsrdtr=False, inter_byte_timeout=None, exclusive=None, **kwargs):
        self.is_open = False
        self._object = None
        self.portstr = None
        self.name = None
        self._port = None
        self._device_name = None
        self._baudrate = rules.baudrate(baudrate)
        self._bytesize = rules.bytesize(bytesize)
        self._parity = rules.parity(parity)
        self._stopbits = rules.stopbits(stopbits)
        self._timeout = rules.timeout(timeout)
        self._write_timeout = rules.timeout(write_timeout)
        self._inter_byte_timeout = rules.timeout(inter_byte_timeout)
        self._xonxoff = bool(xonxoff)
        self._rtscts = bool(rtscts)
        self._dsrdtr = self._rtscts if dsrdtr is None else bool(dsrdtr)
        # The object always opens its port exclusively, as the system's ports are.
        self._exclusive = exclusive
        self._rts_state = True
        self._dtr_state = True
        self._break_state = False
        self._auto_reopen = False
        self._timeouts = None  # the (ReadTimeout, InterByteTimeout) the object holds now
        self._write_cancelled = False
        # The older spellings of two arguments.
        if "writeTimeout" in kwargs:
            self._write_timeout = rules.timeout(kwargs.pop("writeTimeout"))
        if "interCharTimeout" in kwargs:
            self._inter_byte_timeout = rules.timeout(kwargs.pop("interCharTimeout"))
        if kwargs:
            raise ValueError("unexpected keyword arguments: {!r}".format(kwargs))
        rules.handshake(self._xonxoff, self._rtscts, self._dsrdtr)
        if port is not None:
            self.port = port
            self.open()

    # ---- Opening and closing.

    @property
    def port(self):
        return self._port

    @port.setter
    def port(self, port):
        device = None if port is None else rules.port_name(port)
        was_open = self.is_open
        if was_open:
            self.close()
        self.portstr = port
        self._port = port
        self.name = port
        self._device_name = device
        if was_open:
            self.open()

    def open(self):
        if self._port is None:
            raise SerialException("Port must be configured before it can be used.")
        if self.is_open:
            raise SerialException("Port is already open.")
        port = self._object
        if port is None:
            try:
                port = self._object = _create_port_object()
            except OSError as error:  # not registered, or the library does not load
                raise SerialException("could not open port {}: {}".format(self._port, error)) from None
            # The ids are looked up here, on the opening thread: a cancel from another thread
            # then only calls.
            port._dispid("CancelRead"), port._dispid("CancelWrite")
        port.Port = self._device_name
        self._configure(port)
        port.Dtr = self._dtr_state
        port.Rts = self._rts_state
        port.AutoReopen = self._auto_reopen
        if not port.Open():
            raise SerialException("could not open port {}: {}".format(self._port, _why()))
        self.is_open = True
        if self._break_state:
            port.Break = True

    def close(self):
        if self.is_open:
            self.is_open = False
            self._object.Close()

    def _release(self):
        if self._object is not None:
            self._object.close()
            self._object = None

    def __del__(self):
        try:
            self.close()
            self._release()
        except Exception:  # the interpreter may be tearing down modules
            pass

    def __enter__(self):
        if self._port is not None and not self.is_open:
            self.open()
        return self

    def __exit__(self, *exc):
        self.close()

    def __repr__(self):
        return ("{name}<id=0x{id:x}, open={p.is_open}>(port={p.portstr!r}, baudrate={p.baudrate!r}, "
                "bytesize={p.bytesize!r}, parity={p.parity!r}, stopbits={p.stopbits!r}, timeout={p.timeout!r}, "
                "xonxoff={p.xonxoff!r}, rtscts={p.rtscts!r}, dsrdtr={p.dsrdtr!r})"
                .format(name=self.__class__.__name__, id=id(self), p=self))

    # ---- Settings: checked here, applied at once while open.

    def _configure(self, port):
        code = rules.handshake(self._xonxoff, self._rtscts, self._dsrdtr)
        for name, value in (("BaudRate", self._baudrate), ("DataBits", self._bytesize),
                            ("Parity", rules.PARITY_CODES[self._parity]),
                            ("StopBits", rules.STOPBITS_CODES[self._stopbits]), ("Handshake", code),
                            ("WriteTimeout", rules.milliseconds(self._write_timeout))):
            self._put(port, name, value)
        self._timeouts = None

    @staticmethod
    def _put(port, name, value):
        try:
            setattr(port, name, value)
        except OverflowError:
            raise ValueError("the port does not take {} = {!r}: {}".format(name, value, _why())) from None

    def _change(self, field, value, apply):
        old = getattr(self, field)
        setattr(self, field, value)
        if self.is_open:
            try:
                apply(self._object)
            except Exception:
                setattr(self, field, old)
                raise

    @property
    def baudrate(self):
        return self._baudrate

    @baudrate.setter
    def baudrate(self, value):
        rate = rules.baudrate(value)
        self._change("_baudrate", rate, lambda port: self._put(port, "BaudRate", rate))

    @property
    def bytesize(self):
        return self._bytesize

    @bytesize.setter
    def bytesize(self, value):
        bits = rules.bytesize(value)
        self._change("_bytesize", bits, lambda port: self._put(port, "DataBits", bits))

    @property
    def parity(self):
        return self._parity

    @parity.setter
    def parity(self, value):
        code = rules.PARITY_CODES[rules.parity(value)]
        self._change("_parity", value, lambda port: self._put(port, "Parity", code))

    @property
    def stopbits(self):
        return self._stopbits

    @stopbits.setter
    def stopbits(self, value):
        code = rules.STOPBITS_CODES[rules.stopbits(value)]
        self._change("_stopbits", value, lambda port: self._put(port, "StopBits", code))

    def _set_handshake(self, field, value):
        flags = {"_xonxoff": self._xonxoff, "_rtscts": self._rtscts, "_dsrdtr": self._dsrdtr}
        flags[field] = value
        code = rules.handshake(flags["_xonxoff"], flags["_rtscts"], flags["_dsrdtr"])
        self._change(field, value, lambda port: self._put(port, "Handshake", code))

    @property
    def xonxoff(self):
        return self._xonxoff

    @xonxoff.setter
    def xonxoff(self, value):
        self._set_handshake("_xonxoff", bool(value))

    @property
    def rtscts(self):
        return self._rtscts

    @rtscts.setter
    def rtscts(self, value):
        self._set_handshake("_rtscts", bool(value))

    @property
    def dsrdtr(self):
        return self._dsrdtr

    @dsrdtr.setter
    def dsrdtr(self, value=None):
        self._set_handshake("_dsrdtr", self._rtscts if value is None else bool(value))

    @property
    def exclusive(self):
        return self._exclusive

    @exclusive.setter
    def exclusive(self, value):
        self._exclusive = value

    @property
    def timeout(self):
        return self._timeout

    @timeout.setter
    def timeout(self, value):
        self._timeout = rules.timeout(value)

    @property
    def write_timeout(self):
        return self._write_timeout

    @write_timeout.setter
    def write_timeout(self, value):
        ms = rules.milliseconds(rules.timeout(value))
        self._change("_write_timeout", value, lambda port: self._put(port, "WriteTimeout", ms))

    @property
    def inter_byte_timeout(self):
        return self._inter_byte_timeout

    @inter_byte_timeout.setter
    def inter_byte_timeout(self, value):
        self._inter_byte_timeout = rules.timeout(value)

    def get_settings(self):
        return {key: getattr(self, "_" + key) for key in rules.SAVED_SETTINGS}

    def apply_settings(self, d):
        for key in rules.SAVED_SETTINGS:
            if key in d and d[key] != getattr(self, "_" + key):
                setattr(self, key, d[key])

    # ---- Reading.

    def _ready(self):
        if not self.is_open:
            raise PortNotOpenError()
        return self._object

    def _wait(self, port, read_ms, gap_ms):
        if self._timeouts != (read_ms, gap_ms):
            port.ReadTimeout = read_ms
            port.InterByteTimeout = gap_ms
            self._timeouts = (read_ms, gap_ms)

    def _total_wait(self, port):
        """read and read_until: the time-out bounds the whole call."""
        self._wait(port, rules.milliseconds(self._timeout),
                   0 if self._inter_byte_timeout is None else rules.milliseconds(self._inter_byte_timeout) or 0)

    def _check_short(self, port, data):
        """After a read that brought less than asked: a lost port is an error, as a device
        that reports input but gives none is."""
        if not data and port.ReadStatus == _READ_LOST:
            raise SerialException("read failed: {}".format(_why()))

    def readable(self):
        return True

    def writable(self):
        return True

    def seekable(self):
        return False

    def read(self, size=1):
        port = self._ready()
        if size is None or size < 0:
            size = _MAX_COUNT
        if size == 0:
            return b""
        self._total_wait(port)
        data = port.Read(min(size, _MAX_COUNT))
        if len(data) < size:
            self._check_short(port, data)
        return data

    def readinto(self, b):
        data = self.read(len(b))
        n = len(data)
        memoryview(b).cast("B")[:n] = data
        return n

    def read_until(self, expected=LF, size=None):
        port = self._ready()
        expected = rules.to_bytes(expected)
        if not expected:  # every byte ends an empty terminator
            return self.read(1)
        self._total_wait(port)
        data = port.ReadUntil(expected) if size is None else port.ReadUntil(expected, min(size, _MAX_COUNT))
        if not data.endswith(expected) and (size is None or len(data) < size):
            self._check_short(port, data)
        return data

    def readline(self, size=-1):
        """Up to and including LF. As a line read byte by byte: the time-out bounds the wait
        for each byte, so a line that keeps coming is read whole."""
        port = self._ready()
        limit = _MAX_COUNT if size is None or size < 0 else min(size, _MAX_COUNT)
        if limit == 0:
            return b""
        ms = rules.milliseconds(self._timeout)
        self._wait(port, ms, ms if ms > 0 else 0)
        line = b""
        while True:
            chunk = port.ReadUntil(LF, limit - len(line))
            line += chunk
            if line.endswith(LF) or len(line) >= limit:
                return line
            status = port.ReadStatus
            if status == _READ_LOST and not line:
                raise SerialException("read failed: {}".format(_why()))
            # The whole wait ran out while bytes were still coming: wait on, byte by byte.
            if not chunk or status != _READ_TIMED_OUT or ms == 0:
                return line

    def readlines(self, hint=-1):
        return super().readlines(hint)

    def iread_until(self, *args, **kwargs):
        """Yields read_until's results until one is empty (a time-out)."""
        while True:
            line = self.read_until(*args, **kwargs)
            if not line:
                break
            yield line

    @property
    def in_waiting(self):
        return self._ready().BytesWaiting

    def wait_for_input(self, timeout=None):
        """True as soon as a byte is waiting, False after `timeout` seconds (None: no end).
        Window messages of this thread are dispatched while it waits."""
        return self._ready().WaitForInput(rules.milliseconds(rules.timeout(timeout)))

    @property
    def read_status(self):
        """How the last read ended: 0 complete, 1 time-out, 2 port lost or not open, 3 cancelled."""
        return self._object.ReadStatus if self._object is not None else _READ_LOST

    def reset_input_buffer(self):
        self._ready().DiscardInput()

    def cancel_read(self):
        """From any thread: ends a waiting read at once with what came so far."""
        if self.is_open:
            _call_from_any_thread(self._object, "CancelRead")

    # ---- Writing.

    def write(self, data):
        port = self._ready()
        data = rules.to_bytes(data)
        if not data:
            return 0
        self._write_cancelled = False
        sent = port.Write(data)
        if sent < 0:
            raise SerialException("write failed: {}".format(_why()))
        if sent < len(data) and self._write_timeout != 0 and not self._write_cancelled:
            raise SerialTimeoutException("Write timeout")
        return sent

    def flush(self):
        if not self._ready().Flush() and not self._write_cancelled:
            raise SerialException("flush failed: {}".format(_why()))

    @property
    def out_waiting(self):
        return self._ready().BytesToSend

    def reset_output_buffer(self):
        self._ready().DiscardOutput()

    def cancel_write(self):
        """From any thread: ends a waiting write at once; it returns what was sent."""
        if self.is_open:
            self._write_cancelled = True
            _call_from_any_thread(self._object, "CancelWrite")

    # ---- Lines.

    def send_break(self, duration=0.25):
        if not self._ready().SendBreak(rules.milliseconds(duration)):
            raise SerialException("send_break failed: {}".format(_why()))

    @property
    def break_condition(self):
        return self._break_state

    @break_condition.setter
    def break_condition(self, value):
        self._break_state = bool(value)
        if self.is_open:
            self._object.Break = self._break_state

    @property
    def rts(self):
        return self._rts_state

    @rts.setter
    def rts(self, value):
        self._rts_state = bool(value)
        if self.is_open:
            self._object.Rts = self._rts_state

    @property
    def dtr(self):
        return self._dtr_state

    @dtr.setter
    def dtr(self, value):
        self._dtr_state = bool(value)
        if self.is_open:
            self._object.Dtr = self._dtr_state

    @property
    def cts(self):
        return self._ready().Cts

    @property
    def dsr(self):
        return self._ready().Dsr

    @property
    def ri(self):
        return self._ready().Ring

    @property
    def cd(self):
        return self._ready().CarrierDetect

    # ---- What the port object adds.

    @property
    def auto_reopen(self):
        """When True, a device that went away is opened again as soon as it is back."""
        return self._auto_reopen

    @auto_reopen.setter
    def auto_reopen(self, value):
        self._auto_reopen = bool(value)
        if self._object is not None:
            self._object.AutoReopen = self._auto_reopen

    @property
    def line_errors(self):
        """Framing 1, parity 2, overrun 4, break 8, seen since the last look."""
        return self._ready().LineErrors

    def show_monitor(self):
        """Shows the traffic monitor on this port's bytes; False without a desktop."""
        return self._ready().ShowMonitor()

    def close_monitor(self):
        if self._object is not None:
            self._object.CloseMonitor()

    def parameter_dialog(self):
        """The parameter dialog over this port's settings; OK applies them (True)."""
        if self._object is None:
            self._object = _create_port_object()
            self._object.Port = self._device_name or "COM1"
            self._configure(self._object)
        port = self._object
        if not port.ParameterDialog():
            return False
        self._baudrate = port.BaudRate
        self._bytesize = port.DataBits
        self._parity = rules.setting_of_code(rules.PARITY_CODES, port.Parity, self._parity)
        self._stopbits = rules.setting_of_code(rules.STOPBITS_CODES, port.StopBits, self._stopbits)
        self._xonxoff, self._rtscts, self._dsrdtr = rules.flags(port.Handshake)
        chosen = port.Port
        if chosen != self._device_name:
            self.portstr = self._port = self.name = self._device_name = chosen
        return True

    # ---- Older names.

    def inWaiting(self):
        return self.in_waiting

    def flushInput(self):
        self.reset_input_buffer()

    def flushOutput(self):
        self.reset_output_buffer()

    def sendBreak(self, duration=0.25):
        self.send_break(duration)

    def setRTS(self, value=1):
        self.rts = value

    def setDTR(self, value=1):
        self.dtr = value

    def getCTS(self):
        return self.cts

    def getDSR(self):
        return self.dsr

    def getRI(self):
        return self.ri

    def getCD(self):
        return self.cd

    def isOpen(self):
        return self.is_open

    def getSettingsDict(self):
        return self.get_settings()

    def applySettingsDict(self, d):
        self.apply_settings(d)


def serial_for_url(url, *args, **kwargs):
    """A Serial for a port name, device path, rfc2217:// or socket:// URL, opened unless
    do_not_open=True."""
    do_not_open = kwargs.pop("do_not_open", False)
    rules.port_name(url)  # a URL the object cannot open fails here, before anything is made
    instance = Serial(None, *args, **kwargs)
    instance.port = url
    if not do_not_open:
        instance.open()
    return instance
