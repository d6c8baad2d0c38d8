#!/usr/bin/env python3
"""Checks the include graph of a library's src/ folder, folder by folder.

    check_include_layers.py SRC_DIR [--order FOLDER ...]

An edge runs from the folder of a file to the folder of each file it includes with quotes that
lies in SRC_DIR (as "folder/file.h" from SRC_DIR, or next to the including file). The check
fails when the folders' graph has a cycle and, given --order (lowest first), when a folder
includes a later one or a folder is missing from the order. Each fault is one line on stderr,
with the includes that make it.
"""

import argparse
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
SOURCES = {".h", ".hpp", ".c", ".cc", ".cpp"}


def folder_of(src: Path, path: Path) -> str:
    """The top folder of `path` under `src` ('.' for files directly in src)."""
    parts = path.relative_to(src).parts
    return parts[0] if len(parts) > 1 else "."


def include_edges(src: Path):
    """(from folder, to folder) -> ["file: include", ...] for includes between folders."""
    edges = {}
    for path in sorted(p for p in src.rglob("*") if p.suffix in SOURCES and p.is_file()):
        for name in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            target = None
            for candidate in (path.parent / name, src / name):
                if candidate.is_file():
                    target = candidate.resolve()
                    break
            if target is None or src.resolve() not in target.parents:
                continue  # a public or system header
            here = folder_of(src, path)
            there = folder_of(src.resolve(), target)
            if here != there:
                edges.setdefault((here, there), []).append(f"{path.relative_to(src)}: {name}")
    return edges


def find_cycle(folders, edges):
    """One cycle of the folder graph as a list of folders, or None."""
    successors = {f: sorted(t for (s, t) in edges if s == f) for f in folders}
    state = {}  # folder -> 1 on the path, 2 done
    path = []

    def visit(folder):
        state[folder] = 1
        path.append(folder)
        for nxt in successors.get(folder, []):
            if state.get(nxt) == 1:
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        path.pop()
        state[folder] = 2
        return None

    for folder in sorted(folders):
        if folder not in state:
            found = visit(folder)
            if found:
                return found
    return None


def check(src: Path, order):
    """The faults, one line each."""
    edges = include_edges(src)
    folders = {f for edge in edges for f in edge}
    folders |= {p.name for p in src.iterdir() if p.is_dir()}
    faults = []
    cycle = find_cycle(folders, edges)
    if cycle:
        steps = "; ".join(edges[(a, b)][0] for a, b in zip(cycle, cycle[1:]))
        faults.append(f"include cycle {' -> '.join(cycle)} ({steps})")
    if order:
        rank = {folder: i for i, folder in enumerate(order)}
        for folder in sorted(folders - set(rank) - {"."}):
            faults.append(f"folder {folder} is not in the layer order")
        for (here, there), where in sorted(edges.items()):
            if here in rank and there in rank and rank[there] > rank[here]:
                faults.append(f"upward include {here} -> {there} ({'; '.join(where)})")
    return faults


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("src", type=Path)
    parser.add_argument("--order", nargs="*", default=[], help="folders, lowest layer first")
    args = parser.parse_args(argv)
    if not args.src.is_dir():
        print(f"{args.src}: not a folder", file=sys.stderr)
        return 2
    faults = check(args.src, args.order)
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
