"""A script's polling loop (ControlToWindows and IsCharAvailable on an open port) with a
message box open on an X server, at 100 % and at 200 % (ZENDRIK_SCALE=2: four times the
pixels to push), beside the same loop in a process without a desktop, in one run. The desktop is chosen once per process, so each side is a child process of its own; the
two run their rounds in turn. Figures are each child's processor time per pass (user and
kernel, best of the rounds): on a shared machine wall time mostly measures the neighbours.
The X server's own work is not in them. A second pass runs beside one busy process.

    bench_x11_polling.py [ITERATIONS]
"""

import os
import subprocess
import sys

import x11_support as xs

ROUNDS = 7
CHILD = r"""
import sys, time
import server_support as support
from server_support import automation
line = support.Line()
port = automation.Dispatch("V24Auto.Auto")
if not port.OpenPort():
    sys.exit("cannot open the pseudo-terminal")
port.MsgBoxSetCaption("Polling")
port.MsgBoxSetMessage("Waiting for the device")
port.MsgBoxOpen()
for _ in range(200):
    port.ControlToWindows()
print("ready", flush=True)
for command in sys.stdin:
    n = int(command)
    start = time.process_time()
    for _ in range(n):
        port.ControlToWindows()
        if port.IsCharAvailable():
            break
    print(time.process_time() - start, flush=True)
port.close()
line.close()
"""


def start(desktop, scale=None):
    env = dict(os.environ, ZENDRIK_SERVER_TEST_DESKTOP=desktop)
    env.pop("ZENDRIK_SCALE", None)
    if scale:
        env["ZENDRIK_SCALE"] = scale
    child = subprocess.Popen([sys.executable, "-c", CHILD], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             text=True, env=env)
    if child.stdout.readline().strip() != "ready":
        sys.exit("a benchmark child did not start")
    return child


def round_of(child, iterations):
    child.stdin.write("%d\n" % iterations)
    child.stdin.flush()
    return float(child.stdout.readline()) / iterations * 1e6


def measure(children, iterations):
    best = {name: float("inf") for name in children}
    for _ in range(ROUNDS):
        for name, child in children.items():
            best[name] = min(best[name], round_of(child, iterations))
    return best


def report(title, best):
    print(title)
    print("  box open on X11:         %8.3f us per pass" % best["x11"])
    print("  box open on X11 at 200%%: %8.3f us per pass" % best["x11_200"])
    print("  without a desktop:       %8.3f us per pass" % best["none"])
    print("  ratio X11 / none:        %.2f (target at most 1.2)" % (best["x11"] / best["none"]))
    print("  ratio X11 200%% / none:   %.2f (target at most 1.2)" % (best["x11_200"] / best["none"]))


def main():
    iterations = int(sys.argv[1]) if len(sys.argv) > 1 else 20000
    children = {"x11": start("x11"), "x11_200": start("x11", "2"), "none": start("none")}
    try:
        print("iterations per round: %d, best of %d rounds, rounds interleaved" % (iterations, ROUNDS))
        report("idle machine apart from other users:", measure(children, iterations))
        busy = subprocess.Popen([sys.executable, "-c", "while True: pass"])
        try:
            report("beside one CPU-bound process:", measure(children, iterations))
        finally:
            busy.kill()
            busy.wait()
    finally:
        for child in children.values():
            child.stdin.close()
            child.wait(30)


if __name__ == "__main__":
    main()
