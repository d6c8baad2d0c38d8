"""What a script does most besides polling, through the automation client beside the same work
with pyserial, on pseudo-terminals of the same kind, in one run: the rounds of both sides
alternate, so a neighbour's load falls on both alike. Prints each pair and its ratio
(automation / pyserial; below 1 is faster).

    bench_script.py [--short]

- write: 1 MiB as 64-byte SendStr calls beside pyserial's write, a child process draining the
  other end of each line;
- round trip: "X\\r\\n" sent, then polled for until the echo (from a child process) is read
  (IsStringAvailable + ReceiveBuffer beside in_waiting + read);
- start-up: a new interpreter that imports, creates, opens and closes (bytecode cached), and
  the memory (resident set) of that process while it holds the open port.
"""

import os
import resource
import statistics
import subprocess
import sys
import time

import serial

import server_support as support
from server_support import automation

SHORT = "--short" in sys.argv[1:]
ROUNDS = 3 if SHORT else 7
CHUNK = "U" * 64
WRITES = 200 if SHORT else 16384  # 1 MiB in full
ROUND_TRIPS = 100 if SHORT else 3000
STARTS = 3 if SHORT else 15


def child(fd, echo):
    """A process that drains (or echoes) the controller side `fd` until the line closes."""
    pid = os.fork()
    if pid:
        return pid
    try:
        while True:
            data = os.read(fd, 65536)
            if not data:
                break
            if echo:
                view = memoryview(data)
                while view:
                    view = view[os.write(fd, view):]
    except OSError:
        pass
    os._exit(0)


def stop(pid):
    os.kill(pid, 9)
    os.waitpid(pid, 0)


def interleaved(sides, rounds):
    """Runs each side once per round, alternating which goes first; per side the lists of
    (wall, processor) seconds."""
    times = {name: [] for name, _ in sides}
    for round_ in range(rounds):
        order = sides if round_ % 2 == 0 else sides[::-1]
        for name, work in order:
            wall, cpu = time.perf_counter(), time.process_time()
            work()
            times[name].append((time.perf_counter() - wall, time.process_time() - cpu))
    return times


def report(title, times, unit, scale, smaller_is_better=True):
    """Prints the best round of both sides by wall and by processor time and their ratio."""
    ours, theirs = times["automation"], times["pyserial"]
    for index, kind in ((0, "wall"), (1, "processor")):
        a = min(t[index] for t in ours) * scale
        b = min(t[index] for t in theirs) * scale
        if not smaller_is_better:
            a, b = 1 / a, 1 / b
        ratio = a / b if smaller_is_better else b / a
        print("%-11s %-9s automation %10.3f %s  pyserial %10.3f %s  ratio %.2f"
              % (title, kind, a, unit, b, unit, ratio))


def bench_writes(port, device, ours, theirs):
    drainers = [child(ours.controller, False), child(theirs.controller, False)]
    chunk = CHUNK.encode()
    send_str = port.SendStr
    write = device.write

    def automation_side():
        for _ in range(WRITES):
            send_str(CHUNK)

    def pyserial_side():
        for _ in range(WRITES):
            write(chunk)

    try:
        times = interleaved([("automation", automation_side), ("pyserial", pyserial_side)], ROUNDS)
    finally:
        for pid in drainers:
            stop(pid)
    megabytes = WRITES * len(chunk) / 1e6
    report("write", times, "MB/s", 1 / megabytes, smaller_is_better=False)


def bench_round_trips(port, device, ours, theirs):
    """Each round trip timed on its own; the median of all of a side's trips: on a loaded
    machine whole rounds mostly measure when the echoing process got a processor."""
    echoes = [child(ours.controller, True), child(theirs.controller, True)]
    send_str, available = port.SendStr, port.IsStringAvailable
    clock = time.perf_counter
    trips = {"automation": [], "pyserial": []}

    def automation_side():
        record = trips["automation"].append
        for _ in range(ROUND_TRIPS):
            start = clock()
            send_str("X\r\n")
            answer = ""
            while "\n" not in answer:
                if available():
                    answer += port.ReceiveBuffer
            record(clock() - start)

    def pyserial_side():
        record = trips["pyserial"].append
        for _ in range(ROUND_TRIPS):
            start = clock()
            device.write(b"X\r\n")
            answer = b""
            while b"\n" not in answer:
                waiting = device.in_waiting
                if waiting:
                    answer += device.read(waiting)
            record(clock() - start)

    try:
        interleaved([("automation", automation_side), ("pyserial", pyserial_side)], ROUNDS)
    finally:
        for pid in echoes:
            stop(pid)
    a = statistics.median(trips["automation"]) * 1e6
    b = statistics.median(trips["pyserial"]) * 1e6
    print("%-11s %-9s automation %10.3f us    pyserial %10.3f us    ratio %.2f (median of %d trips each)"
          % ("round trip", "wall", a, b, a / b, len(trips["pyserial"])))


_RESIDENT = "print([l for l in open('/proc/self/status') if l.startswith('VmRSS')][0].split()[1])"
_AUTOMATION_START = ("import automation\nport = automation.Dispatch('V24Auto.Auto')\nport.OpenPort()\n"
                     + _RESIDENT + "\nport.ClosePort()\nport.close()\n")
_PYSERIAL_START = "import serial\nport = serial.Serial(%r)\n" + _RESIDENT + "\nport.close()\n"


# As a user's shell has it: the build tree's package gets its bytecode caches at the first run
# (Debian's pyserial has its own from the package's installation).
_CACHING = {k: v for k, v in os.environ.items() if k != "PYTHONDONTWRITEBYTECODE"}


def bench_start(theirs_path):
    """Whole interpreter runs: wall time and the child's processor time (steadier under load),
    and the resident set while the port is open."""
    scripts = {"automation": _AUTOMATION_START, "pyserial": _PYSERIAL_START % theirs_path}
    resident = {"automation": [], "pyserial": []}
    processor = {"automation": [], "pyserial": []}

    def run(name):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        done = subprocess.run([sys.executable, "-c", scripts[name]], capture_output=True, text=True,
                              env=_CACHING)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        if done.returncode != 0:
            sys.exit("the %s start-up failed:\n%s" % (name, done.stderr))
        resident[name].append(int(done.stdout.split()[-1]))
        processor[name].append(after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime)

    for name in scripts:  # the first run writes the bytecode caches
        run(name)
    times = interleaved([(name, lambda name=name: run(name)) for name in scripts], STARTS)
    a = statistics.median(t[0] for t in times["automation"]) * 1e3
    b = statistics.median(t[0] for t in times["pyserial"]) * 1e3
    print("%-11s %-9s automation %10.3f ms    pyserial %10.3f ms    ratio %.2f (median)"
          % ("start-up", "wall", a, b, a / b))
    a = statistics.median(processor["automation"][1:]) * 1e3
    b = statistics.median(processor["pyserial"][1:]) * 1e3
    print("%-11s %-9s automation %10.3f ms    pyserial %10.3f ms    ratio %.2f (median)"
          % ("start-up", "processor", a, b, a / b))
    a = statistics.median(resident["automation"]) / 1024
    b = statistics.median(resident["pyserial"]) / 1024
    print("%-11s %-9s automation %10.3f MiB   pyserial %10.3f MiB   ratio %.2f"
          % ("memory", "resident", a, b, a / b))


def main():
    ours = support.Line()
    theirs = support.Line(com=None)
    port = automation.Dispatch("V24Auto.Auto")
    if not port.OpenPort():
        sys.exit("cannot open the pseudo-terminal through the library")
    device = serial.Serial(theirs.path)
    print("rounds %d, interleaved; best round (wall and this process's processor time); "
          "load average %.2f at the start" % (ROUNDS, os.getloadavg()[0]))
    try:
        bench_writes(port, device, ours, theirs)
        bench_round_trips(port, device, ours, theirs)
    finally:
        device.close()
        port.ClosePort()
        port.close()
    bench_start(theirs.path)
    theirs.close()
    ours.close()


if __name__ == "__main__":
    main()
