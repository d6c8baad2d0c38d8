"""The serial API of scripts written for pyserial 3.5, on Zendrik's port object: change
`import serial` to `from automation import serial` and the script runs.

    from automation import serial
    with serial.Serial("COM1", 115200, timeout=0.5) as port:   # or /dev/ttyUSB0, rfc2217://...
        port.write(b"*IDN?\\n")
        print(port.readline())      # b'' after 0.5 s without a byte; the wait costs no CPU

Besides: show_monitor(), parameter_dialog(), wait_for_input(timeout), read_status,
auto_reopen and line_errors; every failure's text carries automation.last_error()'s reason.
"""

from ._constants import (CR, EIGHTBITS, FIVEBITS, LF, PARITY_EVEN, PARITY_MARK, PARITY_NAMES, PARITY_NONE,
                         PARITY_ODD, PARITY_SPACE, SEVENBITS, SIXBITS, STOPBITS_ONE, STOPBITS_ONE_POINT_FIVE,
                         STOPBITS_TWO, XOFF, XON)
from ._exceptions import (PortNotOpenError, SerialException, SerialTimeoutException, portNotOpenError,
                          writeTimeoutError)
from ._port import Serial, serial_for_url
from ._settings import to_bytes

# The API version this module follows.
__version__ = VERSION = "3.5"

SerialBase = Serial

__all__ = ["CR", "EIGHTBITS", "FIVEBITS", "LF", "PARITY_EVEN", "PARITY_MARK", "PARITY_NAMES", "PARITY_NONE",
           "PARITY_ODD", "PARITY_SPACE", "PortNotOpenError", "SEVENBITS", "SIXBITS", "STOPBITS_ONE",
           "STOPBITS_ONE_POINT_FIVE", "STOPBITS_TWO", "Serial", "SerialBase", "SerialException",
           "SerialTimeoutException", "VERSION", "XOFF", "XON", "portNotOpenError", "serial_for_url",
           "to_bytes", "writeTimeoutError"]
