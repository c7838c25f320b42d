#!/usr/bin/env python3
"""Checks the layering of the tree from its #include lines.

The layers, lowest first: platform/, engine/, video/, projects/game/. A file may include files of its own layer
and of the layers below it, never of one above. Inside a layer the folders are checked too:
  - engine/: the folders form one line (ENGINE_ORDER, lowest first; the README's layout section shows the same
    order): a folder includes only itself and the folders before it.
  - projects/game/: the gameplay areas form one line as well (GAME_ORDER), except that every area may include
    the stage's headers (GAME_HUB): the stage is the hub that every object calls through; and the stage reaches
    the content through its entry points (GAME_ENTRY_POINTS).
  - platform/: the families have no order, but no two of them may include each other.
In every one of these layers, no two folders may include each other through any chain.

Exits 1 and names every offending include when the rule is broken, 0 otherwise.
Usage: check-layers.py [repository root]
"""
import os
import re
import sys

# Lowest first.
LAYERS = ["platform", "engine", "video", "projects/game"]
ENGINE_ORDER = ["base", "diag", "archive", "core", "font", "model", "sound", "profiler"]
GAME_ORDER = ["objects", "enemies", "visuals", "waves", "player", "stage", "menus", "backgrounds", "content",
              "frontend"]
# The stage is the hub: every area may include its header, and the interface it declares for the player.
GAME_HUB = ["projects/game/stage/Stage.h", "projects/game/stage/StagePlayer.h"]
# Headers one area reaches above itself by design: the stage reaches the content only through its entry points.
# The stage flow pushes the in-game menu, saves the profiles and drives the background's boss effect
# through the backgrounds' common base.
GAME_ENTRY_POINTS = {("stage", "projects/game/content/StageContent.h"),
                     ("stage", "projects/game/menus/InGameMenuState.h"),
                     ("stage", "projects/game/frontend/SaveFile.h"),
                     ("stage", "projects/game/backgrounds/StageBackground.h")}
# Includes against the game's order that the tree still has, each with the way out. They are listed, not
# passed over: the check names them on every run, fails on any other, and fails on a listed one that is gone
# (delete its line then), so the list only shrinks.
GAME_PENDING = {
    ("projects/game/enemies/Enemy.cpp", "projects/game/visuals/Bullet.h"):
        "an enemy's shot is made by the visuals' Bullet; to be made through the stage",
    ("projects/game/objects/Collider.cpp", "projects/game/enemies/Enemy.h"):
        "colliders read their enemy's position; to be given it by the enemy",
    ("projects/game/objects/Collider.cpp", "projects/game/enemies/Mover.h"):
        "colliders read their enemy's position; to be given it by the enemy",
    ("projects/game/objects/Collider.cpp", "projects/game/enemies/Visual.h"):
        "a polygon collider reads the enemy visual's tags; to be given the tag frames",
    ("projects/game/objects/GameObject.cpp", "projects/game/waves/Wave.h"):
        "an object tells its wave it is gone; to go through an owner interface of objects/",
    ("projects/game/objects/HitGrid.cpp", "projects/game/enemies/Enemy.h"):
        "the hit grid files enemies by their position; to be given it by the enemy",
    ("projects/game/objects/HitGrid.cpp", "projects/game/enemies/Mover.h"):
        "the hit grid files enemies by their position; to be given it by the enemy",
    ("projects/game/stage/StageCollisions.cpp", "projects/game/menus/ScreenFader.h"):
        "the stage drives the screen fader of menus/; the fader to sit at or below the stage",
    ("projects/game/stage/StageFlow.cpp", "projects/game/menus/ScreenFader.h"):
        "the stage drives the screen fader of menus/; the fader to sit at or below the stage",
    ("projects/game/stage/StageSetup.cpp", "projects/game/menus/ScreenFader.h"):
        "the stage drives the screen fader of menus/; the fader to sit at or below the stage",
}


class Family:
    """The folders of one layer: where they sit, their order (None: no order) and the headers every folder
    of the layer may include whatever its place."""

    def __init__(self, name, prefix, order, hubs=(), pending=None, entry_points=()):
        self.name = name
        self.prefix = prefix
        self.order = order
        self.hubs = set(hubs)
        self.pending = pending or {}
        self.entry_points = set(entry_points)

    def folder_of(self, path):
        if not path.startswith(self.prefix):
            return None
        rest = path[len(self.prefix):].split("/")
        return rest[0] if len(rest) >= 2 else None


FAMILIES = [
    Family("platform", "platform/", None),
    Family("engine", "engine/", ENGINE_ORDER),
    Family("game", "projects/game/", GAME_ORDER, GAME_HUB, GAME_PENDING, GAME_ENTRY_POINTS),
]

SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".c", ".cc", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(path):
    """The layer of a repository-relative path, or None when it lies outside every layer."""
    for layer in LAYERS:
        if path == layer or path.startswith(layer + "/"):
            return layer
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


def check_folders(family, path, number, included, target, edges, unknown_folders, problems, pending_seen):
    """The rules between the folders of one family for one include of `path`."""
    folder = family.folder_of(path)
    target_folder = family.folder_of(target)
    if folder is None or target_folder is None or target_folder == folder:
        return
    if family.order is not None:
        for f in (folder, target_folder):
            if f not in family.order:
                unknown_folders.add((family, f))
    if target in family.hubs or (folder, target) in family.entry_points:
        return
    if (path, target) in family.pending:
        pending_seen.add((path, target))
        return
    edges.setdefault(folder, set()).add(target_folder)
    order = family.order
    if order is not None and folder in order and target_folder in order:
        if order.index(target_folder) > order.index(folder):
            problems.append(f"{path}:{number}: {family.prefix}{folder}/ includes {included} from "
                            f"{family.prefix}{target_folder}/, which comes after it in the {family.name}'s order")


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = []
    edges = {family.name: {} for family in FAMILIES}
    unknown_folders = set()
    pending_seen = set()

    for path in source_files(root):
        layer = layer_of(path)
        for family in FAMILIES:
            folder = family.folder_of(path)
            if family.order is not None and folder is not None and folder not in family.order:
                unknown_folders.add((family, folder))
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
            for family in FAMILIES:
                check_folders(family, path, number, included, target, edges[family.name], unknown_folders, problems,
                              pending_seen)

    for family, folder in sorted(unknown_folders, key=lambda u: (u[0].name, u[1])):
        problems.append(f"{family.prefix}{folder}/ has no place in the {family.name}'s folder order "
                        f"(scripts/check-layers.py)")
    notes = []
    for family in FAMILIES:
        for (path, target), why in sorted(family.pending.items()):
            if (path, target) in pending_seen:
                notes.append(f"{path}: includes {target} against the {family.name}'s order ({why})")
            else:
                problems.append(f"{path} no longer includes {target}: delete that line of the pending list "
                                f"(scripts/check-layers.py)")
    for family in FAMILIES:
        cycle = find_cycle(edges[family.name])
        if cycle:
            problems.append(f"{family.name} folders include each other: "
                            + " -> ".join(family.prefix + f for f in cycle))

    if notes:
        print("Pending, against the order (listed in scripts/check-layers.py):")
        for n in notes:
            print("  " + n)
    if problems:
        print("Layering broken (engine order, lowest first: " + ", ".join(ENGINE_ORDER) + "; game: "
              + ", ".join(GAME_ORDER) + "):")
        for p in problems:
            print("  " + p)
        return 1
    print("Layering kept: " + " < ".join(LAYERS) + "; engine: " + " < ".join(ENGINE_ORDER) + "; game: "
          + " < ".join(GAME_ORDER) + " (all may include " + ", ".join(GAME_HUB) + "); no cycle between platform folders")
    return 0


if __name__ == "__main__":
    sys.exit(main())
