#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer it must not reach.

Includes are written by base name and resolved here the way the build
resolves them: a header beside the including file first, else every header of
that name in the tree. An include is allowed when one of its candidates lies
in a layer the including layer may reach.

usage: check_layers.py [ROOT]    (default: the checkout holding this script)
"""
import os
import re
import sys

# Who may include whom, by top-level folder (or folder/subfolder where a
# folder holds more than one layer). This table is the one place that names
# the allowed edges; change it only on purpose.
ALLOWED = {
    "platform": {"platform"},
    "api": {"api", "platform"},
    "pixmill": {"pixmill", "api", "platform"},
    "panegrid": {"panegrid", "api", "platform"},
    "core": {"core", "api", "platform"},
    # An adapter is written over its vendor SDK, whose stand-in header it includes.
    "adapters": {"adapters", "standins", "api", "platform"},
    # The backup-program stand-in reads the plan stores through core's classes.
    "standins": {"standins", "core", "api", "platform"},
    "engine": {"engine", "core", "panegrid", "api", "platform"},
    "ui": {"ui", "engine", "core", "panegrid", "api", "platform"},
}
# Folders above every layer (composition root, tools, tests, benchmarks) may
# include anything and are not checked.
UNCHECKED = {"start", "tools", "tests", "bench", "resources", "cmake", "scripts", "build"}

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp", ".inc")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(rel):
    top = rel.split("/", 1)[0]
    return top if top in ALLOWED else None


def scan(root):
    files = []
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        if rel_dir == ".":
            dirnames[:] = [d for d in dirnames if not d.startswith(".") and not d.startswith("build")]
        for name in filenames:
            rel = os.path.normpath(os.path.join(rel_dir, name)).replace(os.sep, "/")
            files.append(rel)
    return files


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), "..", ".."))
    files = scan(root)
    by_name = {}
    for rel in files:
        by_name.setdefault(os.path.basename(rel), []).append(rel)

    violations = []
    for rel in files:
        src_layer = layer_of(rel)
        if src_layer is None or not rel.endswith(SOURCE_SUFFIXES):
            continue
        allowed = ALLOWED[src_layer]
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for lineno, line in enumerate(f, 1):
                m = INCLUDE_RE.match(line)
                if not m:
                    continue
                inc = m.group(1)
                beside = os.path.normpath(os.path.join(os.path.dirname(rel), inc))
                if beside in by_name.get(os.path.basename(inc), []):
                    candidates = [beside]
                else:
                    candidates = [c for c in by_name.get(os.path.basename(inc), [])
                                  if c == inc or c.endswith("/" + inc)]
                ours = [c for c in candidates if layer_of(c) or c.split("/", 1)[0] in UNCHECKED]
                if not ours:
                    continue  # a system or generated header
                if any(layer_of(c) in allowed for c in ours):
                    continue
                violations.append(f"{rel}:{lineno}: {src_layer}/ includes \"{inc}\" ({', '.join(ours)})")

    for v in violations:
        print(v)
    if violations:
        print(f"{len(violations)} forbidden include(s); allowed edges are listed in {os.path.basename(__file__)}")
        return 1
    print("layers: every include stays within its allowed edges")
    return 0


if __name__ == "__main__":
    sys.exit(main())
