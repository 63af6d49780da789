#!/usr/bin/env python3
"""Checks that includes point down and that no module includes itself back.

Every source folder has a rank; a file may include files of its own rank or
below, never above. A module is a header with its source file; the graph of
modules must hold no cycle. Prints each violation and exits 1 when any."""
import os
import re
import sys

# Lower ranks are lower layers. Folders not listed (tests, tools, bench, fuzz)
# may include anything and are not checked.
RANKS = [
    ("app/util/", 0),
    ("app/protocol/", 1),
    ("app/catalogue/", 1),
    ("app/curves/", 1),
    ("app/media/", 1),
    ("app/res/", 1),
    ("app/core/", 2),
    ("platform/desktop/", 4),
    ("platform/", 2),
    ("peer/", 3),
    ("app/ui/widgets/", 5),
    ("app/ui/pages/", 6),
    ("app/ui/", 4),
    ("app/", 7),      # the shell: start-up, main loop, main
]
# Libraries a folder's code must not use, whatever the include graph says.
QT_FREE = ("app/util/", "app/protocol/", "app/catalogue/", "app/curves/", "app/media/",
           "app/core/", "peer/")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def rank_of(path):
    for prefix, rank in RANKS:
        if path.startswith(prefix):
            return rank
    return None


def module_of(path):
    return os.path.splitext(path)[0]


def main(root):
    files = []
    for top in ("app", "platform", "peer"):
        for dirpath, _, names in os.walk(os.path.join(root, top)):
            for n in names:
                if n.endswith((".h", ".cpp", ".inc")):
                    files.append(os.path.relpath(os.path.join(dirpath, n), root))
    problems = []
    edges = {}
    for f in sorted(files):
        r = rank_of(f)
        if r is None:
            continue
        with open(os.path.join(root, f), encoding="utf-8", errors="replace") as fh:
            for lineno, line in enumerate(fh, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                kind, target = m.groups()
                if kind == "<":
                    if f.startswith(QT_FREE) and re.match(r"Q[A-Za-z]|qt", target):
                        problems.append(f"{f}:{lineno}: Qt header <{target}> in Qt-free code")
                    continue
                tr = rank_of(target)
                if tr is not None and tr > r:
                    problems.append(f"{f}:{lineno}: includes {target}, a layer above it")
                if os.path.exists(os.path.join(root, target)):
                    a, b = module_of(f), module_of(target)
                    if a != b:
                        edges.setdefault(a, set()).add(b)
    problems += [f"include cycle: {' -> '.join(c)}" for c in cycles(edges)]
    for p in problems:
        print(p)
    return 1 if problems else 0


def cycles(edges):
    """Strongly connected components with more than one module (Tarjan)."""
    index, low, stack, on, out = {}, {}, [], set(), []
    counter = [0]
    sys.setrecursionlimit(10000)

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                out.append(sorted(comp))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return out


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
