"""The exceptions a serial script catches. SerialException is an OSError, so a script that
catches OSError (or IOError) around its port keeps working."""


class SerialException(IOError):
    """The port could not be opened, configured, read or written."""


class SerialTimeoutException(SerialException):
    """A write did not finish within write_timeout."""


class PortNotOpenError(SerialException):
    """A member that needs an open port was used on a closed one."""

    def __init__(self):
        super().__init__("Attempting to use a port that is not open")


# The names older scripts raise and compare against.
writeTimeoutError = SerialTimeoutException("Write timeout")
portNotOpenError = PortNotOpenError()
