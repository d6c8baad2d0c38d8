"""A script's polling loop through the automation client beside the same loop with pyserial,
on pseudo-terminals of the same kind, in one run. Prints both figures and their ratio, with a
bare FIONREAD from Python as the floor.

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


def per_call(loop, iterations):
    """The best of several rounds, in microseconds of this process's processor time per call
    (user and kernel): on a shared machine, wall time mostly measures the neighbours."""
    best = float("inf")
    for _ in range(ROUNDS):
        start = time.process_time()
        loop(iterations)
        best = min(best, time.process_time() - start)
    return best / iterations * 1e6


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

    automation_us = per_call(automation_loop, iterations)
    pyserial_us = per_call(pyserial_loop, iterations)
    syscall_us = per_call(syscall_loop, iterations)
    print("iterations per round: %d, best of %d rounds" % (iterations, ROUNDS))
    print("automation IsCharAvailable: %8.3f us per call" % automation_us)
    print("pyserial in_waiting:        %8.3f us per call" % pyserial_us)
    print("bare FIONREAD from Python:  %8.3f us per call" % syscall_us)
    print("ratio automation / pyserial: %.2f (target at most 2)" % (automation_us / pyserial_us))
    device.close()
    port.close()
    theirs.close()
    ours.close()


if __name__ == "__main__":
    main()
