"""automation.serial beside Debian's pyserial, the same work on pseudo-terminals of the same
kind in one run, the rounds of both sides interleaved; once idle and once with one CPU-bound
competitor process. Prints each pair and its ratio (automation.serial / pyserial; below 1 is
faster).

    bench_serial_api.py [--short]

- in_waiting: calls on an idle line;
- write: 1 MiB as 64-byte write calls, a child process draining the far end;
- read: 64-byte read(64) calls, a child process keeping the far end full;
- round trip: write(b"X\\n") and readline() of the echo from a child process;
- start-up: a new interpreter that imports, opens and closes (bytecode cached).
"""

import os
import statistics
import subprocess
import sys
import time

import serial as pyserial

import server_support as support
from bench_script import child, interleaved, stop
from automation import serial as zserial

SHORT = "--short" in sys.argv[1:]
ROUNDS = 3 if SHORT else 7
CALLS = 2000 if SHORT else 50000
WRITES = 256 if SHORT else 16384  # 1 MiB in full
READS = 256 if SHORT else 16384
ROUND_TRIPS = 50 if SHORT else 2000
STARTS = 3 if SHORT else 11
CHUNK = b"U" * 64


def feeder(fd):
    """A process that keeps writing into the controller side `fd` until the line closes."""
    pid = os.fork()
    if pid:
        return pid
    try:
        while True:
            os.write(fd, b"F" * 4096)
    except OSError:
        pass
    os._exit(0)


def competitor():
    pid = os.fork()
    if pid:
        return pid
    while True:
        pass


def ratio_line(title, times, unit, scale):
    a = statistics.median(t[0] for t in times["automation.serial"]) * scale
    b = statistics.median(t[0] for t in times["pyserial"]) * scale
    print("%-11s automation.serial %10.3f %-5s pyserial %10.3f %-5s ratio %.2f" % (title, a, unit, b, unit, a / b))


def pair(work_ours, work_theirs):
    return [("automation.serial", work_ours), ("pyserial", work_theirs)]


def bench_ports(ours, theirs, lines):
    def calls(port):
        def run():
            for _ in range(CALLS):
                port.in_waiting
        return run
    ratio_line("in_waiting", interleaved(pair(calls(ours), calls(theirs)), ROUNDS), "us", 1e6 / CALLS)

    def writes(port):
        def run():
            for _ in range(WRITES):
                port.write(CHUNK)
        return run
    drainers = [child(line.controller, False) for line in lines]
    try:
        ratio_line("write 64 B", interleaved(pair(writes(ours), writes(theirs)), ROUNDS), "us", 1e6 / WRITES)
    finally:
        for pid in drainers:
            stop(pid)

    def reads(port):
        def run():
            for _ in range(READS):
                port.read(64)
        return run
    feeders = [feeder(line.controller) for line in lines]
    try:
        ratio_line("read 64 B", interleaved(pair(reads(ours), reads(theirs)), ROUNDS), "us", 1e6 / READS)
    finally:
        for pid in feeders:
            stop(pid)
    for port in (ours, theirs):
        port.reset_input_buffer()

    def trips(port):
        def run():
            for _ in range(ROUND_TRIPS):
                port.write(b"X\n")
                port.readline()
        return run
    echoes = [child(line.controller, True) for line in lines]
    try:
        ratio_line("round trip", interleaved(pair(trips(ours), trips(theirs)), ROUNDS), "us", 1e6 / ROUND_TRIPS)
    finally:
        for pid in echoes:
            stop(pid)


# Children neither serve this process's inspector socket nor lose their bytecode caches.
_ENV = {k: v for k, v in os.environ.items() if k not in ("ZENDRIK_INSPECT", "PYTHONDONTWRITEBYTECODE")}


def bench_start(ours_path, theirs_path):
    scripts = {"automation.serial": "from automation import serial\nserial.Serial(%r).close()\n" % ours_path,
               "pyserial": "import serial\nserial.Serial(%r).close()\n" % theirs_path}

    def run(name):
        done = subprocess.run([sys.executable, "-c", scripts[name]], capture_output=True, text=True, env=_ENV)
        if done.returncode != 0:
            sys.exit("the %s start-up failed:\n%s" % (name, done.stderr))

    for name in scripts:  # the first run writes the bytecode caches
        run(name)
    times = interleaved([(name, lambda name=name: run(name)) for name in scripts], STARTS)
    ratio_line("start-up", times, "ms", 1e3)


def main():
    lines = [support.Line(com=None), support.Line(com=None)]
    spare = [support.Line(com=None), support.Line(com=None)]  # opened afresh by each start-up
    ours = zserial.Serial(lines[0].path, timeout=1)
    theirs = pyserial.Serial(lines[1].path, timeout=1)
    print("rounds %d interleaved, medians; load average %.2f at the start" % (ROUNDS, os.getloadavg()[0]))
    try:
        for label in ("idle", "one CPU-bound competitor"):
            print("-- %s" % label)
            busy = competitor() if label != "idle" else None
            try:
                bench_ports(ours, theirs, lines)
                bench_start(spare[0].path, spare[1].path)
            finally:
                if busy:
                    stop(busy)
    finally:
        ours.close()
        theirs.close()
        for line in lines + spare:
            line.close()


if __name__ == "__main__":
    main()
