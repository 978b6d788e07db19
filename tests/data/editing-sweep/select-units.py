#!/usr/bin/env python3
"""Writes units.txt: the units the editing sweep runs on, chosen from the Free Pascal and
Lazarus sources by a fixed rule, so that the list can be made again and checked.

A unit qualifies when it has at most MAX_LINES lines, declares at least one class (class,
object, record or interface type with a body), and either reads an include file that lies
in its own folder or has a conditional directive inside a class declaration. Of the units
that qualify, sorted by path, every STEP-th is taken per source tree."""
import os
import re
import sys

MAX_LINES = 1200
TREES = [
    ("/usr/share/fpcsrc/3.2.2", ["rtl", "packages"], 2),
    ("/usr/lib/lazarus/2.2.6", ["lcl", "components"], 3),
]
CLASS_HEAD = re.compile(r"^\s*\w+(<[^>]*>)?\s*=\s*(packed\s+)?(class|object|record|interface)\b(?!\s*(of\b|;))", re.I)
CLASS_END = re.compile(r"^\s*end\s*;", re.I)
COND = re.compile(r"\{\$(if|ifdef|ifndef|ifopt)\b", re.I)
INCLUDE = re.compile(r"\{\$(i|include)\s+([^}\s]+)\s*\}", re.I)


def qualifies(path):
    try:
        with open(path, encoding="latin-1") as f:
            lines = f.read().splitlines()
    except OSError:
        return False
    if len(lines) > MAX_LINES or not any(re.match(r"^\s*unit\b", l, re.I) for l in lines[:80]):
        return False
    folder = os.path.dirname(path)
    names = {n.lower() for n in os.listdir(folder)}
    has_include = False
    for line in lines:
        for m in INCLUDE.finditer(line):
            name = m.group(2).strip("'").lower()
            if name in names or name + ".inc" in names:
                has_include = True
    classes = 0
    cond_in_class = False
    i = 0
    while i < len(lines):
        if CLASS_HEAD.match(lines[i]) and not CLASS_END.search(lines[i].split("=", 1)[1]):
            classes += 1
            j = i + 1
            while j < len(lines) and j < i + 400 and not CLASS_END.match(lines[j]):
                if COND.search(lines[j]):
                    cond_in_class = True
                j += 1
            i = j
        i += 1
    return classes > 0 and (has_include or cond_in_class)


def main():
    out = []
    for root, parts, step in TREES:
        found = []
        for part in parts:
            for folder, dirs, files in os.walk(os.path.join(root, part)):
                dirs.sort()
                for name in sorted(files):
                    if name.lower().endswith((".pp", ".pas")):
                        path = os.path.join(folder, name)
                        if qualifies(path):
                            found.append(path)
        found.sort()
        out += found[::step]
        print(f"{root}: {len(found)} qualify, {len(found[::step])} taken", file=sys.stderr)
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "units.txt")
    with open(target, "w") as f:
        f.write("# Made by select-units.py; one unit a line.\n")
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
