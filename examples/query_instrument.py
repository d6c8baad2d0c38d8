#!/usr/bin/env python3
"""Sends commands to an instrument and prints each answer.

    query_instrument.py [--port COMn] [--timeout SECONDS] [COMMAND ...]

The commands default to *IDN? and MEAS?; each goes out with the object's line end and the
answer is the next line that comes back. While the script waits, a message box says for what;
its Cancel button stops the script. The box shows where a desktop is available
(ZENDRIK_DESKTOP=headless draws it in memory) and is skipped quietly elsewhere.
Exit status: 0 when every command was answered, 1 otherwise."""

import example_support as ex


def main():
    parser = ex.parser(__doc__)
    parser.add_argument("--timeout", type=float, default=2.0, metavar="SECONDS",
                        help="seconds to wait for each answer (default 2)")
    parser.add_argument("commands", nargs="*", metavar="COMMAND", default=["*IDN?", "MEAS?"],
                        help="commands to send (default: *IDN? MEAS?)")
    args = parser.parse_args()

    port, settings = ex.connect("V24Auto.Auto", args.port)
    com = settings.port
    print("opened    %s" % (settings,), flush=True)
    reader = ex.LineReader(port)
    port.MsgBoxSetCaption("Zendrik query")
    port.MsgBoxSetCancel("Cancel")
    try:
        for command in args.commands:
            port.MsgBoxSetMessage("Waiting for the answer to " + command)
            port.MsgBoxOpen()
            port.SendStrCrLf(command)
            print("sent      %s" % command, flush=True)
            answer = reader.line(args.timeout, port.IsMsgBoxButtonPressed)
            port.MsgBoxClose()
            if answer is None:
                ex.fail("no answer to %s on %s within %g s" % (command, com, args.timeout))
            print("received  %s" % answer, flush=True)
    except ex.Stopped:
        ex.fail("cancelled while waiting")
    finally:
        port.MsgBoxClose()
        port.ClosePort()
        port.close()
    print("closed    %s" % com)


if __name__ == "__main__":
    main()
