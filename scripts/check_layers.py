#!/usr/bin/env python3
"""Checks that the project's libraries stand in layers.

  scripts/check_layers.py [DOT]

DOT is the main file of `cmake --graphviz`; without it the script configures
a scratch tree to make one. Fails (exit 1) when
- the libraries link each other in a circle, or
- a library's source includes a header of another library that it does not
  link, directly or through the libraries it links: such an include is a
  dependency the link graph does not show, and may point up a layer.
"""
import os
import re
import subprocess
import sys
import tempfile
from collections import defaultdict

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SKIP = {"build", "tests", "bench", "fuzz", ".git"}
LIBRARY_CALL = re.compile(r"pinball_library\(\s*([A-Za-z0-9_]+)")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def library_folders():
    """Folder (relative to the top) -> library name, from pinball_library calls."""
    folders = {}
    for folder, dirs, files in os.walk(ROOT):
        rel = os.path.relpath(folder, ROOT)
        dirs[:] = [d for d in dirs if not (rel == "." and d in SKIP)]
        if "CMakeLists.txt" in files:
            with open(os.path.join(folder, "CMakeLists.txt")) as f:
                match = LIBRARY_CALL.search(f.read())
            if match:
                folders[os.path.normpath(rel)] = match.group(1)
    return folders


def link_graph(dot):
    """Our libraries and their direct link edges, from cmake's graphviz file."""
    with open(dot) as f:
        text = f.read()
    names = {
        node: label
        for node, label in re.findall(r'"(node\d+)" \[ label = "([^"]+)", shape = (?:octagon|pentagon)', text)
        if "::" not in label
    }
    edges = defaultdict(set)
    for a, b in re.findall(r'"(node\d+)" -> "(node\d+)"', text):
        if a in names and b in names:
            edges[names[a]].add(names[b])
    return set(names.values()), edges


def cycles(nodes, edges):
    """Strongly connected groups of more than one library, or a library linking itself."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    counter = [0]
    sys.setrecursionlimit(10000)

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in edges[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1 or v in edges[v]:
                groups.append(sorted(group))

    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return groups


def reachable(edges, start):
    seen, todo = set(), [start]
    while todo:
        v = todo.pop()
        for w in edges[v]:
            if w not in seen:
                seen.add(w)
                todo.append(w)
    return seen


def owner(path, folders):
    folder = os.path.dirname(os.path.normpath(path))
    while folder:
        if folder in folders:
            return folders[folder]
        folder = os.path.dirname(folder)
    return None


def hidden_includes(folders, edges):
    problems = []
    links = {}
    for folder, library in sorted(folders.items()):
        links[library] = reachable(edges, library)
        for name in sorted(os.listdir(os.path.join(ROOT, folder))):
            if not name.endswith((".h", ".cpp", ".c")):
                continue
            source = os.path.join(folder, name)
            with open(os.path.join(ROOT, source), errors="replace") as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if not match or not os.path.isfile(os.path.join(ROOT, match.group(1))):
                        continue
                    target = owner(match.group(1), folders)
                    if target is not None and target != library and target not in links[library]:
                        problems.append(f"{source}:{number}: {library} includes {match.group(1)} of {target}, "
                                        f"which it does not link")
    return problems


def main():
    if len(sys.argv) > 1:
        dot = sys.argv[1]
        scratch = None
    else:
        scratch = tempfile.TemporaryDirectory()
        dot = os.path.join(scratch.name, "deps.dot")
        subprocess.run(["cmake", "-S", ROOT, "-B", scratch.name, f"--graphviz={dot}", "-DPINBALL_TESTS=OFF",
                        "-DPINBALL_BENCH=OFF"], check=True, stdout=subprocess.DEVNULL)
    nodes, edges = link_graph(dot)
    folders = library_folders()
    problems = [f"library cycle: {' <-> '.join(group)}" for group in cycles(nodes, edges)]
    problems += hidden_includes(folders, edges)
    for problem in problems:
        print(problem)
    if problems:
        print("check_layers: a library may use only what it links, and links may not run in a circle "
              "(see the README's Layers)")
        return 1
    print(f"check_layers: {len(folders)} libraries in layers, no cycle, no hidden include")
    return 0


if __name__ == "__main__":
    sys.exit(main())
