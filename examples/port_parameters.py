#!/usr/bin/env python3
"""Lets the user change the port parameters in the library's dialog and shows what was stored.

    port_parameters.py [--open]

The dialog (port, bit rate, data bits, stop bits, parity, handshake) is modal: the call returns
when the user leaves it. OK stores the parameters in the library's profile, where every object
created afterwards finds them; --open then opens the chosen port with them to try them out.
The dialog needs a desktop (ZENDRIK_DESKTOP=headless draws it in memory); without one it
cannot show and nothing changes.
Exit status: 0 after OK (and a successful --open), 1 otherwise."""

import example_support as ex
from example_support import automation


def main():
    parser = ex.parser(__doc__)
    parser.add_argument("--open", action="store_true", help="open the chosen port after OK")
    args = parser.parse_args()
    if args.port:
        ex.store_port(args.port)

    print("stored    %s" % (automation.profile.read(),), flush=True)
    with ex.create("V24Auto.Auto") as port:
        if not port.ParameterDialog():
            ex.fail("nothing changed: the dialog was cancelled or had no desktop to show on")
    settings = automation.profile.read()
    print("now       %s" % (settings,), flush=True)
    if args.open:
        port, _ = ex.connect("V24Auto.Auto", None)
        port.ClosePort()
        port.close()
        print("opened    %s (%s) and closed it again" % (settings.port, automation.ports.device(str(settings.port))))


if __name__ == "__main__":
    main()
