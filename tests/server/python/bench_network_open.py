"""How many round trips opening a network serial port takes: the automation client's OpenPort
beside pyserial's rfc2217:// open, on the same ser2net route behind two user-space proxies,
one that delays every chunk by a fixed time each way and one that does not, all four taken
in turn round by round. Prints each client's median open time on both, and the difference
in round trips of the delayed link (what the delay added; the proxy's own cost cancels). The
TCP handshake is local to the proxy, so the connect's round trip is not among them.

    bench_network_open.py [ROUNDS] [--delay MS]     (default 8 rounds, 20 ms each way)
"""

import os
import socket
import sys
import tempfile
import threading
import time

import serial

import server_support as support
from server_support import automation


class DelayingProxy:
    """Forwards each connection to `target`, holding every chunk `delay` seconds in each
    direction, in order; a line of fixed latency and no loss."""

    def __init__(self, target, delay):
        self.target, self.delay = target, delay
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            server = socket.create_connection(self.target)
            for sock in (client, server):
                sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            for source, sink in ((client, server), (server, client)):
                threading.Thread(target=self._carry, args=(source, sink), daemon=True).start()

    def _carry(self, source, sink):
        # One thread reads and stamps, one sends when each chunk's time has come.
        queue, ready = [], threading.Condition()

        def deliver():
            while True:
                with ready:
                    while not queue:
                        ready.wait()
                    due, data = queue.pop(0)
                time.sleep(max(0.0, due - time.monotonic()))
                if data is None:
                    sink.shutdown(socket.SHUT_WR) if sink.fileno() >= 0 else None
                    return
                try:
                    sink.sendall(data)
                except OSError:
                    return

        threading.Thread(target=deliver, daemon=True).start()
        while True:
            try:
                data = source.recv(65536)
            except OSError:
                data = b""
            with ready:
                queue.append((time.monotonic() + self.delay, data or None))
                ready.notify()
            if not data:
                return


def median(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2]


def retrying(open_once):
    # The previous client may still be being let go by ser2net: try again a while.
    for attempt in range(100):
        result = open_once()
        if result:
            return result
        time.sleep(0.05)
    sys.exit("cannot open the network port")


def automation_open(url):
    with open(os.path.join(support.CONFIG, "ports.ini"), "w") as ports:
        ports.write("[Ports]\nCOM2=%s\n" % url)
    port = automation.Dispatch("V24Auto.Auto")
    start = time.perf_counter()
    if not port.OpenPort():
        port.ClosePort()
        return None
    taken = time.perf_counter() - start
    port.ClosePort()
    del port
    return taken


def pyserial_open(url):
    start = time.perf_counter()
    try:
        # ser2net never answers DTR/RTS on a pseudo-terminal; pyserial's own option for
        # servers that do not answer SET-CONTROL lets its open finish.
        device = serial.serial_for_url(url + "?ign_set_control", baudrate=9600, timeout=2)
    except (serial.SerialException, OSError):
        return None
    taken = time.perf_counter() - start
    device.close()
    return taken


def quiet(args):
    # pyserial's reader thread of a connection that ser2net turned away ends with this.
    if not issubclass(args.exc_type, OSError):
        threading.__excepthook__(args)


def main():
    threading.excepthook = quiet
    args = sys.argv[1:]
    delay = 0.020
    if "--delay" in args:
        at = args.index("--delay")
        delay = float(args[at + 1]) / 1000
        del args[at:at + 2]
    rounds = int(args[0]) if args else 8
    folder = tempfile.TemporaryDirectory(prefix="zendrik-openbench-")
    route = support.Ser2netRoute(folder.name)
    delayed = "rfc2217://127.0.0.1:%d" % DelayingProxy(("127.0.0.1", route.port), delay).port
    direct = "rfc2217://127.0.0.1:%d" % DelayingProxy(("127.0.0.1", route.port), 0).port
    times = {(client, url): [] for client in ("ours", "theirs") for url in (delayed, direct)}
    try:
        for _ in range(rounds):
            for url in (delayed, direct):
                times[("ours", url)].append(retrying(lambda: automation_open(url)))
                times[("theirs", url)].append(retrying(lambda: pyserial_open(url)))
    finally:
        route.close()
    trip = 2 * delay
    print("opens: %d per client and route, taken in turn; %.0f ms each way (round trip %.0f ms)"
          % (rounds, delay * 1e3, trip * 1e3))
    for client, name in (("ours", "automation OpenPort     "), ("theirs", "pyserial rfc2217:// open")):
        slow, fast = median(times[(client, delayed)]), median(times[(client, direct)])
        print("%s: %7.1f ms delayed, %6.1f ms undelayed: %.1f round trips"
              % (name, slow * 1e3, fast * 1e3, (slow - fast) / trip))


if __name__ == "__main__":
    main()
