"""A script's polling loop through the automation client beside the same loop with pyserial,
on pseudo-terminals of the same kind, in one run with the rounds interleaved. Prints both
figures and their ratio, with a bare FIONREAD from Python as the floor.

    bench_polling.py [ITERATIONS]
"""

import fcntl
import os
import sys
import termios
import time

import serial

import server_support as support
from server_support import automation

ROUNDS = 5


def per_call(loops, iterations):
    """Per loop the best of several rounds, in microseconds of this process's processor time
    per call (user and kernel): on a shared machine, wall time mostly measures the neighbours.
    The loops take turns in every round, so a neighbour's load falls on all alike."""
    best = [float("inf")] * len(loops)
    for _ in range(ROUNDS):
        for index, loop in enumerate(loops):
            start = time.process_time()
            loop(iterations)
            best[index] = min(best[index], time.process_time() - start)
    return [b / iterations * 1e6 for b in best]


def main():
    iterations = int(sys.argv[1]) if len(sys.argv) > 1 else 20000
    ours = support.Line()
    theirs = support.Line(com=None)
    port = automation.Dispatch("V24Auto.Auto")
    if not port.OpenPort():
        sys.exit("cannot open the pseudo-terminal through the library")
    device = serial.Serial(theirs.path, timeout=0)

    def automation_loop(n):
        for _ in range(n):
            if port.IsCharAvailable():
                break

    def pyserial_loop(n):
        for _ in range(n):
            if device.in_waiting:
                break

    buffer = bytearray(4)

    def syscall_loop(n):
        for _ in range(n):
            fcntl.ioctl(ours.controller, termios.FIONREAD, buffer)

    automation_us, pyserial_us, syscall_us = per_call([automation_loop, pyserial_loop, syscall_loop],
                                                      iterations)
    print("iterations per round: %d, best of %d interleaved rounds; load average %.2f"
          % (iterations, ROUNDS, os.getloadavg()[0]))
    print("automation IsCharAvailable: %8.3f us per call" % automation_us)
    print("pyserial in_waiting:        %8.3f us per call" % pyserial_us)
    print("bare FIONREAD from Python:  %8.3f us per call" % syscall_us)
    print("ratio automation / pyserial: %.2f (target at most 1.2)" % (automation_us / pyserial_us))
    device.close()
    port.close()
    theirs.close()
    ours.close()


if __name__ == "__main__":
    main()
