"""A script's request/response round trip over a network serial port, through the automation
client beside pyserial's own rfc2217:// client, on the same ser2net route over loopback, in
one run. A child process answers on the far end of a pseudo-terminal that ser2net serves; the
two clients take turns on the route, round by round, so both meet the same machine state.
Prints the median round trip of each and their ratio (target: automation not slower).

    bench_network_roundtrip.py [ROUND_TRIPS] [--load]

--load runs one CPU-bound process beside the measurement.
"""

import os
import subprocess
import sys
import tempfile
import threading
import time
import tty

import serial

import server_support as support
from server_support import automation

ROUNDS = 6
REQUEST = b"ping\r"

# Echoes every byte back on the far end of the line, from its own process.
RESPONDER = """
import os, sys
fd = int(sys.argv[1])
while True:
    data = os.read(fd, 4096)
    if not data:
        break
    view = memoryview(data)
    while view:
        view = view[os.write(fd, view):]
"""


class EchoRoute(support.Ser2netRoute):
    """The route with a child process answering every byte on the far end."""

    def __init__(self, folder):
        # Without ser2net's wait for more characters (1 ms at least, about 3 ms here), which
        # both clients would pay alike and which would hide their own cost.
        super().__init__(folder, chardelay=False)
        self.responder = subprocess.Popen([sys.executable, "-c", RESPONDER, str(self.controller)],
                                          pass_fds=[self.controller])

    def close(self):
        self.responder.kill()
        self.responder.wait()
        super().close()


def median(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2]


def automation_round(url, count):
    with open(os.path.join(support.CONFIG, "ports.ini"), "w") as ports:
        ports.write("[Ports]\nCOM2=%s\n" % url)
    port = automation.Dispatch("V24Auto.Auto")
    # ser2net turns a client away while it still closes the previous one: try again a while.
    for _ in range(100):
        if port.OpenPort():
            break
        time.sleep(0.02)
    else:
        sys.exit("the library cannot open the network port")
    times = []
    text = REQUEST.decode("latin-1")
    for _ in range(count):
        start = time.perf_counter()
        port.SendStr(text)
        got = ""
        while len(got) < len(text):
            if port.IsStringAvailable():
                got += port.ReceiveBuffer
        times.append(time.perf_counter() - start)
        if got != text:
            sys.exit("automation: wrong answer %r" % got)
    port.ClosePort()
    del port
    return times


def pyserial_round(url, count):
    # ser2net never answers DTR/RTS on a pseudo-terminal; pyserial's own option for servers
    # that do not answer SET-CONTROL lets its open finish.
    for attempt in range(100):
        try:
            device = serial.serial_for_url(url + "?ign_set_control", baudrate=9600, timeout=2)
            break
        except (serial.SerialException, OSError):
            if attempt == 99:
                raise
            time.sleep(0.02)
    device.reset_input_buffer()
    times = []
    for _ in range(count):
        start = time.perf_counter()
        device.write(REQUEST)
        got = device.read(len(REQUEST))
        times.append(time.perf_counter() - start)
        if got != REQUEST:
            sys.exit("pyserial: wrong answer %r" % got)
    device.close()
    return times


def quiet_refusals(args):
    # pyserial's reader thread of a connection that ser2net turned away ends with this.
    if not issubclass(args.exc_type, OSError):
        threading.__excepthook__(args)


def main():
    threading.excepthook = quiet_refusals
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    count = int(args[0]) if args else 2000
    load = None
    if "--load" in sys.argv:
        load = subprocess.Popen([sys.executable, "-c", "while True: pass"])
    folder = tempfile.TemporaryDirectory(prefix="zendrik-netbench-")
    route = EchoRoute(folder.name)
    try:
        ours, theirs = [], []
        for _ in range(ROUNDS):
            ours += automation_round(route.url(), count)
            theirs += pyserial_round(route.url(), count)
    finally:
        route.close()
        if load:
            load.kill()
            load.wait()
    ours_us = median(ours) * 1e6
    theirs_us = median(theirs) * 1e6
    print("round trips: %d per client, %d rounds taken in turn%s"
          % (count * ROUNDS, ROUNDS, ", one CPU-bound process beside" if load else ""))
    print("automation SendStr + IsStringAvailable: %8.1f us median round trip" % ours_us)
    print("pyserial rfc2217:// write + read:        %8.1f us median round trip" % theirs_us)
    print("ratio automation / pyserial: %.2f (target at most 1)" % (ours_us / theirs_us))


if __name__ == "__main__":
    main()
