#!/usr/bin/env python3
"""Records a session with the virtual instrument and replays it to query_instrument.py.

    record_and_replay.py [--port COMn] [--record FILE] [COMMAND ...]

First zendrik-vdevice plays its instrument on the port and zendrik-portmon --record sends each
command (ended with LF CR, as the script's SendStrCrLf sends it), waiting for each answer. Then
zendrik-vdevice --replay plays the recorded device side and query_instrument.py runs against it
with the same commands, as a test in CI would run a script against a real device's recording.
The tools are taken from PATH. Exit status: 0 when the script got every answer and the replay
played the whole session, 1 otherwise."""

import argparse
import os
import select
import signal
import subprocess
import sys
import tempfile
import time

PROGRAM = os.path.basename(sys.argv[0])
HERE = os.path.dirname(os.path.abspath(__file__))


def fail(text):
    print("%s: %s" % (PROGRAM, text), file=sys.stderr)
    sys.exit(1)


class Lines:
    """Lines of a process's standard output as they come. Read straight from the pipe: select()
    sees only what the pipe holds, never a line that a buffered reader took along already."""

    def __init__(self, process):
        self.fd = process.stdout.fileno()
        self.pending = b""

    def next(self, timeout=10):
        """The next line, or None when none came in time or the output ended."""
        deadline = time.monotonic() + timeout
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.fd], [], [], left)[0]:
                return None
            chunk = os.read(self.fd, 4096)
            if not chunk:
                return None
            self.pending += chunk
        line, _, self.pending = self.pending.partition(b"\n")
        return line.decode(errors="replace") + "\n"


def start_device(port, *options):
    device = subprocess.Popen(["zendrik-vdevice", "--map", port, *options], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True)
    if not Lines(device).next():
        fail("zendrik-vdevice did not start")
    return device


def stop_device(device):
    """Stops the device and passes on what it said (a replay says how far it got)."""
    device.send_signal(signal.SIGTERM)
    _, said = device.communicate(timeout=20)
    print(said, end="", flush=True)
    return device.returncode


def record(port, path, commands):
    """Talks to the instrument through the monitor, one command and its answer at a time."""
    device = start_device(port)
    monitor = subprocess.Popen(["zendrik-portmon", port, "--record", path, "--time", "relative"],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    lines = Lines(monitor)
    try:
        line = lines.next()
        if not line or "! monitoring" not in line:
            fail("zendrik-portmon did not open %s" % port)
        for command in commands:
            monitor.stdin.write(command + "\n\r")
            monitor.stdin.flush()
            # The answer is a received line that ends with the instrument's CR LF.
            while True:
                line = lines.next()
                if line is None:
                    fail("no answer to %s while recording" % command)
                if " < " in line and line.rstrip("\n").endswith("\\r\\n"):
                    break
        monitor.stdin.close()
        monitor.wait(20)
    finally:
        if monitor.poll() is None:
            monitor.kill()
        stop_device(device)


def replay(port, path, commands):
    device = start_device(port, "--replay", path)
    script = subprocess.run([sys.executable, os.path.join(HERE, "query_instrument.py"), "--port", port, *commands])
    return script.returncode, stop_device(device)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--port", default="COM2", metavar="COMn", help="the port to use (default COM2)")
    parser.add_argument("--record", metavar="FILE", help="keep the record in FILE (default: a temporary file)")
    parser.add_argument("commands", nargs="*", metavar="COMMAND", default=["*IDN?", "MEAS?"],
                        help="commands to send (default: *IDN? MEAS?)")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as folder:
        path = args.record or os.path.join(folder, "session.rec")
        print("-- recording %s against the instrument" % args.port, flush=True)
        record(args.port, path, args.commands)
        with open(path) as recorded:
            print(recorded.read(), end="", flush=True)
        print("-- replaying it to query_instrument.py", flush=True)
        script, device = replay(args.port, path, args.commands)
    if script != 0 or device != 0:
        fail("the replay did not go through (script %d, device %d)" % (script, device))
    print("-- the whole session was played")


if __name__ == "__main__":
    main()
