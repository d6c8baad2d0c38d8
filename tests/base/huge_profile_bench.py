#!/usr/bin/env python3
"""Reading a settings record (eight keys) from a huge profile, beside its anchor: one plain
read of the same file. Each variant runs in a fresh child so its peak memory is its own;
the two are interleaved so the machine's load hits both alike.

    huge_profile_bench.py LIBZBASE [MEGABYTES] [ROUNDS]
"""
import ctypes
import os
import subprocess
import sys
import tempfile
import time

KEYS = [b"Port", b"Baudrate", b"Parity", b"Size", b"Stopbits", b"Handshake", b"Receive Buffer", b"Transmit Buffer"]


def child(mode, library, path):
    start = time.perf_counter()
    if mode == "keys":
        zbase = ctypes.CDLL(library)
        zbase.GetPrivateProfileIntA.restype = ctypes.c_uint
        for key in KEYS:
            zbase.GetPrivateProfileIntA(b"Zendrik", key, 5, path.encode())
    else:
        with open(path, "rb", buffering=0) as f:
            while f.read(1 << 16):
                pass
    elapsed = time.perf_counter() - start
    peak = 0
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                peak = int(line.split()[1])
    print(f"{elapsed:.4f} {peak}")


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--child":
        child(*sys.argv[2:5])
        return
    library = sys.argv[1]
    megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "zendrik.ini")
        line = b"entry=a value of an unrelated tool's section\n"
        with open(path, "wb") as f:
            f.write(b"[Other]\n")
            f.write(line * (megabytes * (1 << 20) // len(line)))
        old = time.time() - 60
        os.utime(path, (old, old))
        time.sleep(0.1)  # the file's change time must be older than the clock's granularity
        results = {"read once": [], "eight keys": []}
        for _ in range(rounds):
            for name, mode in (("read once", "read"), ("eight keys", "keys")):
                out = subprocess.run([sys.executable, __file__, "--child", mode, library, path],
                                     check=True, capture_output=True, text=True).stdout.split()
                results[name].append((float(out[0]), int(out[1])))
        size = os.path.getsize(path) / (1 << 20)
        print(f"profile of {size:.0f} MiB (section absent), {rounds} interleaved rounds")
        best = {}
        for name, runs in results.items():
            best[name] = min(t for t, _ in runs)
            print(f"  {name:10s} best {best[name] * 1000:8.1f} ms   peak memory {max(p for _, p in runs) / 1024:7.1f} MiB")
        print(f"  ratio eight keys / read once: {best['eight keys'] / best['read once']:.2f}")


if __name__ == "__main__":
    main()
