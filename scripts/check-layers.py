#!/usr/bin/env python3
"""Checks the layering of the tree from its #include lines.

The layers, lowest first: platform/, engine/, video/, projects/game/. A file may include files of its own layer
and of the layers below it, never of one above. Inside engine/ the folders form one line too (ENGINE_ORDER,
lowest first; the README's layout section shows the same order): a folder includes only itself and the folders
before it, and no two engine folders may include each other through any chain.

Exits 1 and names every offending include when the rule is broken, 0 otherwise.
Usage: check-layers.py [repository root]
"""
import os
import re
import sys

# Lowest first.
LAYERS = ["platform", "engine", "video", "projects/game"]
ENGINE_ORDER = ["base", "diag", "archive", "core", "font", "model", "sound", "profiler"]

SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".c", ".cc", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(path):
    """The layer of a repository-relative path, or None when it lies outside every layer."""
    for layer in LAYERS:
        if path == layer or path.startswith(layer + "/"):
            return layer
    return None


def engine_folder_of(path):
    parts = path.split("/")
    if len(parts) >= 3 and parts[0] == "engine":
        return parts[1]
    return None


def resolve(root, including_file, included):
    """The repository-relative path an include names: from the root (the include root of every target),
    else beside the including file."""
    if layer_of(included) is not None:
        return os.path.normpath(included)
    beside = os.path.normpath(os.path.join(os.path.dirname(including_file), included))
    if os.path.exists(os.path.join(root, beside)):
        return beside
    return None  # a system or third-party header


def source_files(root):
    for layer in LAYERS:
        top = os.path.join(root, layer)
        for directory, subdirs, files in os.walk(top):
            subdirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(directory, name), root)


def includes_of(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1)


def find_cycle(edges):
    """One cycle of the folder graph as a list of folders, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = []
    engine_edges = {}
    unknown_folders = set()

    for path in source_files(root):
        layer = layer_of(path)
        folder = engine_folder_of(path)
        if layer == "engine" and folder not in ENGINE_ORDER:
            unknown_folders.add(folder)
        for number, included in includes_of(root, path):
            target = resolve(root, path, included)
            if target is None:
                continue
            target_layer = layer_of(target)
            if target_layer is None:
                problems.append(f"{path}:{number}: includes {included}, which belongs to no layer")
                continue
            if LAYERS.index(target_layer) > LAYERS.index(layer):
                problems.append(f"{path}:{number}: {layer}/ includes {included} from {target_layer}/, a layer above it")
                continue
            target_folder = engine_folder_of(target)
            if layer != "engine" or target_layer != "engine" or target_folder == folder:
                continue
            engine_edges.setdefault(folder, set()).add(target_folder)
            if folder in ENGINE_ORDER and target_folder in ENGINE_ORDER:
                if ENGINE_ORDER.index(target_folder) > ENGINE_ORDER.index(folder):
                    problems.append(f"{path}:{number}: engine/{folder}/ includes {included} from engine/{target_folder}/, "
                                    f"which comes after it in the engine's order")
            elif target_folder not in ENGINE_ORDER:
                unknown_folders.add(target_folder)

    for folder in sorted(unknown_folders):
        problems.append(f"engine/{folder}/ has no place in the engine's folder order (scripts/check-layers.py, README)")
    cycle = find_cycle(engine_edges)
    if cycle:
        problems.append("engine folders include each other: " + " -> ".join(cycle))

    if problems:
        print("Layering broken (engine order, lowest first: " + ", ".join(ENGINE_ORDER) + "):")
        for p in problems:
            print("  " + p)
        return 1
    print("Layering kept: " + " < ".join(LAYERS) + "; engine: " + " < ".join(ENGINE_ORDER))
    return 0


if __name__ == "__main__":
    sys.exit(main())
