#!/usr/bin/env python3
"""Logs what a device sends to a file, one time-stamped line per line, until the user stops it.

    log_to_file.py [--port COMn] [--command TEXT] [--interval SECONDS] [--count N] FILE

Every --interval seconds the script sends --command (default MEAS?; an empty text sends
nothing, for devices that talk by themselves) and appends each line that comes back to FILE.
A message box with a Stop button shows how many lines were logged; the script stops at its
button, after --count lines, or at Ctrl-C. The box shows where a desktop is available
(ZENDRIK_DESKTOP=headless draws it in memory); elsewhere stop with --count or Ctrl-C.
Exit status: 0 after a stop, 1 when the port or the file cannot be opened."""

import os
import time

import example_support as ex


def main():
    parser = ex.parser(__doc__)
    parser.add_argument("--command", default="MEAS?", metavar="TEXT", help="sent at every interval (default MEAS?)")
    parser.add_argument("--interval", type=float, default=1.0, metavar="SECONDS", help="seconds between commands (default 1)")
    parser.add_argument("--count", type=int, default=0, metavar="N", help="stop after N lines (default: no limit)")
    parser.add_argument("file", metavar="FILE")
    args = parser.parse_args()

    try:
        log = open(args.file, "a", encoding="utf-8")
    except OSError as error:
        ex.fail("cannot open %s: %s" % (args.file, error.strerror))
    # The second class adds a live second line to the box.
    port, settings = ex.connect("Zendrik.V24Auto2", args.port)
    com = settings.port
    port.MsgBoxSetCaption("Zendrik logger")
    port.MsgBoxSetMessage("Logging %s to %s" % (com, os.path.basename(args.file)))
    port.MsgBoxSetCancel("Stop")
    port.MsgBoxOpen()
    reader = ex.LineReader(port)
    logged, reason, next_command = 0, None, time.monotonic()
    try:
        while reason is None:
            if port.IsMsgBoxButtonPressed():
                reason = "the Stop button"
            elif args.command and time.monotonic() >= next_command:
                port.SendStrCrLf(args.command)
                next_command += args.interval
            for line in reader.lines():
                now = time.time()
                stamp = time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(now))
                log.write("%s.%03d\t%s\n" % (stamp, int(now * 1000) % 1000, line))
                log.flush()
                logged += 1
                port.MsgBoxSetText("%d line%s logged" % (logged, "" if logged == 1 else "s"))
                if logged == args.count:
                    reason = "--count %d" % args.count
                    break
            time.sleep(0.005)
    except KeyboardInterrupt:
        reason = "Ctrl-C"
    finally:
        port.MsgBoxClose()
        port.ClosePort()
        port.close()
        log.close()
    print("logged %d line%s from %s to %s; stopped by %s" %
          (logged, "" if logged == 1 else "s", com, args.file, reason))


if __name__ == "__main__":
    main()
