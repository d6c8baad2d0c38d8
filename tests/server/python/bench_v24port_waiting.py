"""What waiting for an answer that does not come costs: Zendrik.V24Port's Read and WaitForInput
beside pyserial's read() with the same time-out, and the classic polling loop of the README
(IsCharAvailable until the time is up) as the figure they replace, on silent
pseudo-terminals of the same kind, in one run with the rounds interleaved. Prints this
process's processor time (user and kernel, every thread) per wait and as a share of the wait.

    bench_v24port_waiting.py [--short]
"""

import os
import resource
import statistics
import sys
import time

import serial

import server_support as support
from server_support import automation

SHORT = "--short" in sys.argv[1:]
WAIT_S = 0.5 if SHORT else 2.0
ROUNDS = 2 if SHORT else 5


def processor_seconds():
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def main():
    lines = [support.Line(com=name) for name in ("COM2", None, None)]
    polling = automation.Dispatch("V24Auto.Auto")  # COM2: the first line
    port = automation.Dispatch("Zendrik.V24Port")
    port.Port = lines[1].path
    port.ReadTimeout = int(WAIT_S * 1000)
    theirs = serial.Serial(lines[2].path, timeout=WAIT_S)
    if not polling.OpenPort() or not port.Open():
        sys.exit("cannot open the pseudo-terminals through the library: %r" % (automation.last_error(),))

    def polling_loop():
        deadline = time.monotonic() + WAIT_S
        while time.monotonic() < deadline:
            if polling.IsCharAvailable():
                break

    sides = [("V24Port Read(1)", lambda: port.Read(1)),
             ("V24Port WaitForInput", lambda: port.WaitForInput(int(WAIT_S * 1000))),
             ("pyserial read(1)", lambda: theirs.read(1)),
             ("IsCharAvailable polling loop", polling_loop)]
    port.WaitForInput(1)  # the thread's queue and the inspector's socket are made at the first wait
    cpu = {name: [] for name, _ in sides}
    wall = {name: [] for name, _ in sides}
    for _ in range(ROUNDS):
        for name, wait in sides:
            start_cpu, start = processor_seconds(), time.monotonic()
            wait()
            cpu[name].append(processor_seconds() - start_cpu)
            wall[name].append(time.monotonic() - start)

    print("waits of %.1f s on silent lines, median of %d interleaved rounds; load average %.2f"
          % (WAIT_S, ROUNDS, os.getloadavg()[0]))
    median = {name: statistics.median(cpu[name]) for name in cpu}
    for name, _ in sides:
        print("%-30s %9.3f ms processor time per wait (%6.3f %% of %.3f s)"
              % (name, median[name] * 1e3, 100 * median[name] / statistics.median(wall[name]),
                 statistics.median(wall[name])))
    floor = 1e-5  # keeps an idle pyserial from dividing by 0
    print("ratio V24Port Read / pyserial read: %.2f"
          % (max(median["V24Port Read(1)"], floor) / max(median["pyserial read(1)"], floor)))
    theirs.close()
    port.Close()
    port.close()
    polling.ClosePort()
    polling.close()
    for line in lines:
        line.close()


if __name__ == "__main__":
    main()
