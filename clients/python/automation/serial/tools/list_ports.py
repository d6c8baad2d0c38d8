"""The machine's serial ports, as a port listing of the serial API gives them, plus the COM
names mapped to each (com_ports).

    from automation.serial.tools import list_ports
    for port in list_ports.comports():
        print(port.device, port.description, port.hwid, port.com_ports)

Also runnable: python3 -m automation.serial.tools.list_ports [-v] [regexp]
"""

import re
import sys

from ._sysfs import ListPortInfo, comports as _read

__all__ = ["ListPortInfo", "comports", "grep", "main"]


def _port_map():
    from ... import ports
    return {name: ports.device(name) for name in ports.NAMES}


def comports(include_links=False):
    """Every serial port of the machine; with include_links also the links that lead to one
    (/dev/serial/by-id/...)."""
    return _read("/", include_links, _port_map())


def grep(regexp, include_links=False):
    """The ports whose device, description or hwid match the regular expression (any case)."""
    pattern = re.compile(regexp, re.I)
    for info in comports(include_links):
        if pattern.search(info.device) or pattern.search(info.description) or pattern.search(info.hwid):
            yield info


def main(argv=None):
    arguments = sys.argv[1:] if argv is None else argv
    verbose = "-v" in arguments
    links = "-s" in arguments or "--include-links" in arguments
    rest = [a for a in arguments if not a.startswith("-")]
    found = grep(rest[0], links) if rest else comports(links)
    count = 0
    for count, info in enumerate(found, 1):
        print("{:20}".format(info.device))
        if verbose:
            print("    desc: {}".format(info.description))
            print("    hwid: {}".format(info.hwid))
            if info.com_ports:
                print("    mapped: {}".format(" ".join(info.com_ports)))
    print("{} ports found".format(count), file=sys.stderr)


if __name__ == "__main__":
    main()
