#!/usr/bin/env python3
"""Prints the figures of the layer structure of src/, measured the way
tests/layers measures them, so that one step of the layering can be held
against the step before:

  - upward include lines and the folder pairs they join (the layer test's
    rule: a quoted include naming a folder of the layer order that stands
    on a higher level than the including file's folder), and how many of
    them start in the low folders;
  - the largest include circle: the files (a source and the header of the
    same name count as one), and the folders they span;
  - functions declared in a header of a lower folder and defined in a source
    of a higher one (which no include line shows);
  - mutable namespace-scope variables, besides console variables and hook
    tables, and how many of them are file-local.

The layer order is read from src/CMakeLists.txt (YRVO_LAYER_ORDER, which puts
the script machine first). The function and variable figures need Universal
Ctags (package universal-ctags). Run from anywhere:
  tools/layer_figures.py [--list]
--list also prints each upward include pair and each function declared low
and defined high.
"""

import collections
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "src")
EXTENSIONS = (".h", ".hpp", ".c", ".cpp", ".inl")
HEADERS = (".h", ".hpp", ".inl")
# The folders that are to reach up only through hooks.
LOW_FOLDERS = ("core", "math", "io", "console", "sdl", "info", "state", "rhi", "blua", "resources")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/([^"]+)"')


def cmake_list(text, name):
    match = re.search(r"set\(" + name + r"\s+(.*?)\)", text, re.S)
    return match.group(1).split() if match else []


def layer_levels():
    """The level of each folder, lowest 0: the order of YRVO_LAYER_ORDER, where
    folders joined by "+" share one layer."""
    with open(os.path.join(SRC, "CMakeLists.txt")) as f:
        text = f.read()
    order = []
    for level in ["blua"] + cmake_list(text, "YRVO_SUBSYSTEM_LAYERS"):
        if level not in order:
            order.append(level)
    return {folder: n for n, level in enumerate(order) for folder in level.split("+")}


def source_files(levels):
    for folder in sorted(levels):
        for base, _, names in os.walk(os.path.join(SRC, folder)):
            for name in sorted(names):
                if name.endswith(EXTENSIONS):
                    yield os.path.relpath(os.path.join(base, name), SRC)


def includes(path):
    with open(os.path.join(SRC, path), errors="replace") as f:
        for line in f:
            match = INCLUDE.search(line)
            if match:
                yield match.group(1), match.group(1) + "/" + match.group(2)


def folder_of(path):
    return path.split("/", 1)[0]


def upward_includes(levels, files):
    pairs = collections.Counter()
    for path in files:
        low = folder_of(path)
        for folder, _ in includes(path):
            if folder in levels and levels[folder] > levels[low]:
                pairs[(low, folder)] += 1
    return pairs


def room(path):
    return os.path.splitext(path)[0]


def largest_circle(files):
    """The largest strongly connected set of rooms in the include graph."""
    present = set(files)
    graph = collections.defaultdict(set)
    for path in files:
        for _, target in includes(path):
            if target in present and room(target) != room(path):
                graph[room(path)].add(room(target))
    nodes = sorted({room(path) for path in files})
    index, low, on_stack, stack, best = {}, {}, set(), [], []
    counter = [0]
    for start in nodes:
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, edges = work[-1]
            advanced = False
            for nxt in edges:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter[0]
                    counter[0] += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph[nxt]))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > len(best):
                    best = component
    rooms = set(best)
    circle_files = [path for path in files if room(path) in rooms]
    return circle_files, sorted({folder_of(path) for path in circle_files})


def tags(files):
    command = ["ctags", "--output-format=json", "--language-force=C++", "--kinds-C++=fpvx",
               "--fields=+nKSZtfEsp", "--fields-C++=+{properties}", "-f", "-"] + files
    run = subprocess.run(command, cwd=SRC, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("ctags failed: " + run.stderr.strip())
    out = run.stdout
    for line in out.splitlines():
        tag = json.loads(line)
        if tag.get("_type") == "tag":
            yield tag


def at_namespace_scope(tag):
    return tag.get("scopeKind", "namespace") == "namespace"


def file_local(tag):
    return tag.get("file", False) or "__anon" in tag.get("scope", "")


def declared_low_defined_high(levels, all_tags):
    declared = collections.defaultdict(set)
    for tag in all_tags:
        if tag["kind"] == "prototype" and tag["path"].endswith(HEADERS) and at_namespace_scope(tag):
            declared[tag["name"]].add(tag["path"])
    found = []
    for tag in all_tags:
        if tag["kind"] != "function" or tag["path"].endswith(HEADERS) or not at_namespace_scope(tag):
            continue
        if file_local(tag) or "inline" in tag.get("properties", ""):
            continue
        high = levels[folder_of(tag["path"])]
        for header in sorted(declared.get(tag["name"], ())):
            if levels[folder_of(header)] < high:
                found.append((tag["name"], header, tag["path"]))
                break
    return found


def is_constant(tag):
    """A constexpr or const object, or a pointer that is const itself."""
    pattern = tag.get("pattern", "")
    if re.search(r"\bconstexpr\b", pattern[: pattern.find(tag["name"])]):
        return True
    typeref = tag.get("typeref", "")
    if "*" in typeref:
        typeref = typeref[typeref.rfind("*") :]
    return bool(re.search(r"\bconst\b", typeref))


def mutable_variables(all_tags):
    found = []
    for tag in all_tags:
        if tag["kind"] != "variable" or not at_namespace_scope(tag) or is_constant(tag):
            continue
        typeref = tag.get("typeref", "")
        if "consvar_t" in typeref or typeref.endswith("hooks_t") or tag["name"].lower().endswith("hooks"):
            continue
        found.append(tag)
    return found


def main():
    listing = "--list" in sys.argv[1:]
    levels = layer_levels()
    files = list(source_files(levels))

    pairs = upward_includes(levels, files)
    print(f"upward include lines: {sum(pairs.values())} in {len(pairs)} folder pairs")
    low_lines = sum(count for (low, _), count in pairs.items() if low in LOW_FOLDERS)
    print(f"  of them from the low folders ({' '.join(LOW_FOLDERS)}): {low_lines}")
    if listing:
        for (low, high), count in sorted(pairs.items()):
            print(f"  {low} -> {high} {count}")

    circle, folders = largest_circle(files)
    print(f"largest include circle: {len(circle)} files ({len({room(p) for p in circle})} rooms) "
          f"in {len(folders)} folders: {' '.join(folders)}")

    all_tags = list(tags(files))
    misplaced = declared_low_defined_high(levels, all_tags)
    print(f"functions declared low, defined high: {len(misplaced)}")
    if listing:
        for name, header, source in misplaced:
            print(f"  {name}: {header} -> {source}")

    variables = mutable_variables(all_tags)
    local = sum(1 for tag in variables if file_local(tag))
    print(f"mutable namespace-scope variables: {len(variables)} ({local} file-local)")


if __name__ == "__main__":
    main()
