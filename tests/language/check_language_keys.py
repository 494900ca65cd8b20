#!/usr/bin/env python3
"""Every language key the program passes to the language manager has a text
in every shipped language file.

Usage: check_language_keys.py SOURCE_ROOT

Keys are string literals of the program's sources (not its tests) that
have the form of a key, "<Section>.<text>" (file names such as "Config.ini"
left out), and the literals given to the translating calls
(GetString, Text, tr, Translate and their kin), which may be bare words
such as "OK". Prints each missing key with the place that uses it, and
exits 1 when any is missing or a file defines a key twice.
"""
import os
import re
import sys

SOURCE_DIRS = ("ui", "start", "core", "engine", "panegrid")
LANGUAGE_DIR = os.path.join("resources", "Language")
# Calls whose literal arguments are keys (wrappers of CInitLanguage::GetString).
TRANSLATING = re.compile(
    r'\b(?:GetString|Text|UserText|Tr|tr_|Translate|translated|ShowUserTip|tips|showTip|Ask|'
    r'NumberedText|ShowTip|ChannelText)\s*\(')
# A function that names a key by returning it ("...Key() const { return "Channel"; }").
RETURNED_KEY = re.compile(r'Key\(\)\s*const\s*(?:override\s*)?\{\s*return\s*"((?:[^"\\]|\\.)*)"')
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)
# Literals next to each other are one text to the compiler.
ADJACENT = re.compile(r'"\s*\n\s*"')
# "<Section>.<text>"; file names ("Config.ini", "OEMStyle.conf") are not keys.
KEY_FORM = re.compile(r'^[A-Z][A-Za-z0-9]*\.\S.*$')
FILE_NAME = re.compile(r'\.(?:[a-z0-9]{1,4}|Conf|dll)(?:\.lock)?$')
# Date and time formats ("MM.dd hh:mm:ss") are not keys either.
DATE_FORMAT = re.compile(r'^[yMdhHmsz]+(?:[.:\- ][yMdhHmsz]+)*$')


def read_language(path):
    keys, twice = {}, []
    section = None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if line.startswith("[") and line.endswith("]"):
                section = line[1:-1]
                continue
            if section != "String" or "=" not in line:
                continue
            key, text = line.split("=", 1)
            if key in keys:
                twice.append((key, number))
            keys[key] = text
    return keys, twice


def sources(root):
    for top in SOURCE_DIRS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    yield os.path.join(folder, name)


def call_arguments(text, start):
    """The text of a call's arguments, from just after its "(" to its ")"."""
    depth, i, quoted = 1, start, False
    while i < len(text) and depth:
        c = text[i]
        if quoted:
            if c == "\\":
                i += 1
            elif c == '"':
                quoted = False
        elif c == '"':
            quoted = True
        elif c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
        i += 1
    return text[start:i - 1]


def used_keys(root):
    used = {}
    for path in sources(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = COMMENT.sub(lambda m: "\n" * m.group(0).count("\n"), f.read())
        # Joined on the first literal's line; the line numbers after it stay.
        text = ADJACENT.sub(lambda m: "\n" * 0, text)
        place = os.path.relpath(path, root)
        for m in TRANSLATING.finditer(text):
            line = "%s:%d" % (place, text.count("\n", 0, m.start()) + 1)
            for value in LITERAL.findall(call_arguments(text, m.end())):
                if value:
                    used.setdefault(value, line)
        for m in RETURNED_KEY.finditer(text):
            used.setdefault(m.group(1), "%s:%d" % (place, text.count("\n", 0, m.start()) + 1))
        for m in LITERAL.finditer(text):
            value = m.group(1)
            if KEY_FORM.match(value) and not FILE_NAME.search(value) and "%" not in value \
                    and "\\" not in value and not DATE_FORMAT.match(value):
                used.setdefault(value, "%s:%d" % (place, text.count("\n", 0, m.start()) + 1))
    return used


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    folder = os.path.join(root, LANGUAGE_DIR)
    files = sorted(n for n in os.listdir(folder) if n.endswith(".ini"))
    if not files:
        print("no language file in %s" % folder)
        return 1
    languages = {n: read_language(os.path.join(folder, n)) for n in files}
    used = used_keys(root)
    bad = 0
    for name, (keys, twice) in languages.items():
        for key, number in twice:
            print("%s:%d: %s is defined twice" % (name, number, key))
            bad += 1
        for key in sorted(used):
            if key not in keys:
                print("%s: %s has no text in %s" % (used[key], key, name))
                bad += 1
    print("%d keys used, %d language file(s), %d fault(s)" % (len(used), len(files), bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
