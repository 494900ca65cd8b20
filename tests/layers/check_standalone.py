#!/usr/bin/env python3
"""Every source compiles on its own, without the precompiled header.

The precompiled Qt headers are forced into every source of a target, so a
source that forgets an include of its own (size_t without <cstddef>, QMap
without <QMap>) still builds, and breaks the day the headers are not
precompiled. This check reads compile_commands.json, drops the forced
precompiled header from each command that has one and runs the compiler
with -fsyntax-only. A source that passed is remembered by a digest of its
command, its text and the project headers it reaches, so a later run checks
only what changed.

Usage: check_standalone.py COMPILE_COMMANDS_JSON CACHE_FILE [JOBS]
"""
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys

PCH_SUFFIX = "cmake_pch.hxx"
QUOTED_INCLUDE = re.compile(rb'^\s*#\s*include\s*"([^"]+)"', re.M)


def without_pch(args):
    """The command without the forced precompiled header and its output."""
    out, found, i = [], False, 0
    while i < len(args):
        a = args[i]
        if a == "-include" and i + 1 < len(args) and args[i + 1].endswith(PCH_SUFFIX):
            found, i = True, i + 2
            continue
        if a == "-o" and i + 1 < len(args):
            i += 2
            continue
        if a in ("-c", "-g", "-Winvalid-pch") or a.startswith("-O"):
            i += 1
            continue
        out.append(a)
        i += 1
    return (out + ["-fsyntax-only"]) if found else None


def project_dirs(args, directory):
    dirs = []
    for i, a in enumerate(args):
        d = None
        if a == "-I" and i + 1 < len(args):
            d = args[i + 1]
        elif a.startswith("-I") and len(a) > 2:
            d = a[2:]
        if d:
            dirs.append(os.path.normpath(os.path.join(directory, d)))
    return dirs


def digest(args, source, directory):
    """Digest of the command, the source and every project header it reaches."""
    h = hashlib.sha1("\0".join(args).encode())
    dirs = project_dirs(args, directory)
    seen, todo = set(), [source]
    while todo:
        path = todo.pop()
        if path in seen:
            continue
        seen.add(path)
        try:
            with open(path, "rb") as f:
                text = f.read()
        except OSError:
            continue
        h.update(path.encode() + b"\0" + text)
        for name in QUOTED_INCLUDE.findall(text):
            name = name.decode(errors="replace")
            for d in [os.path.dirname(path)] + dirs:
                candidate = os.path.normpath(os.path.join(d, name))
                if os.path.isfile(candidate):
                    todo.append(candidate)
                    break
    return h.hexdigest()


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    commands_path, cache_path = sys.argv[1], sys.argv[2]
    jobs = int(sys.argv[3]) if len(sys.argv) > 3 else 4
    base = os.path.dirname(os.path.abspath(commands_path))
    with open(commands_path) as f:
        entries = json.load(f)
    try:
        with open(cache_path) as f:
            passed = set(f.read().split())
    except OSError:
        passed = set()

    work = []
    for e in entries:
        directory = os.path.normpath(os.path.join(base, e.get("directory", ".")))
        args = shlex.split(e["command"]) if "command" in e else list(e["arguments"])
        bare = without_pch(args)
        source = os.path.normpath(os.path.join(directory, e["file"]))
        # Generated sources (moc, uic) are not ours to mend.
        if bare is None or "_autogen" in source:
            continue
        key = digest(bare, source, directory)
        if key not in passed:
            work.append((source, directory, bare, key))

    def run(item):
        source, directory, bare, key = item
        r = subprocess.run(bare, cwd=directory, capture_output=True, text=True)
        return source, key, r.returncode, r.stderr

    failures = []
    os.makedirs(os.path.dirname(os.path.abspath(cache_path)), exist_ok=True)
    # Each pass is noted as it comes: a run cut short (a time limit on a
    # busy machine) leaves its progress to the next one.
    with open(cache_path, "a") as notes, \
            concurrent.futures.ThreadPoolExecutor(max(1, jobs)) as pool:
        for done in concurrent.futures.as_completed([pool.submit(run, w) for w in work]):
            source, key, code, err = done.result()
            if code == 0:
                passed.add(key)
                notes.write(key + "\n")
                notes.flush()
            else:
                failures.append((source, err))
    with open(cache_path, "w") as f:
        f.write("\n".join(sorted(passed)) + "\n")

    for source, err in sorted(failures):
        first = next((l for l in err.splitlines() if "error" in l), err.strip()[:200])
        print(f"{source}: does not compile without the precompiled header: {first}")
    print(f"{len(work)} checked, {len(failures)} leaning on the precompiled header")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
