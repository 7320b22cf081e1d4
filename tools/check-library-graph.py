#!/usr/bin/env python3
"""Fails, naming the loop, when the build's libraries depend on each other in a cycle.

The host's libraries are layered (the framework's runtime, configuration, calls, app,
bridge, core plugins, builder, backend and plugins; the till's commands and shell over
them); a cycle would make a layer's tests link everything above it. The graph is the
one CMake writes for the configured build folder given as the only argument.
"""
import re
import subprocess
import sys
import tempfile
from pathlib import Path


def read_graph(build_dir):
    with tempfile.TemporaryDirectory() as scratch:
        dot = Path(scratch) / "targets.dot"
        subprocess.run(["cmake", f"--graphviz={dot}", "."], cwd=build_dir, check=True,
                       stdout=subprocess.DEVNULL)
        text = dot.read_text()
    names = dict(re.findall(r'"(node\d+)" \[ label = "([^"]+)"', text))
    graph = {name: set() for name in names.values()}
    for source, target in re.findall(r'"(node\d+)" -> "(node\d+)"', text):
        graph[names[source]].add(names[target])
    return graph


def find_cycle(graph):
    visiting, done = set(), set()

    def visit(name, path):
        visiting.add(name)
        for target in sorted(graph[name]):
            if target in visiting:
                return path[path.index(target):] + [target]
            if target not in done:
                cycle = visit(target, path + [target])
                if cycle:
                    return cycle
        visiting.discard(name)
        done.add(name)
        return None

    for name in sorted(graph):
        if name not in done:
            cycle = visit(name, [name])
            if cycle:
                return cycle
    return None


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check-library-graph.py BUILD_DIR")
    graph = read_graph(sys.argv[1])
    cycle = find_cycle(graph)
    if cycle:
        sys.exit("libraries depend on each other in a cycle: " + " -> ".join(cycle))
    print(f"{len(graph)} targets, no cycle")


if __name__ == "__main__":
    main()
