#!/usr/bin/env python3
"""Writes units.txt: the units the editing sweep runs on, chosen from the Free Pascal and
Lazarus sources by a fixed rule, so that the list can be made again and checked.

A unit qualifies when it has at most MAX_LINES lines, declares at least one class (class,
object, record or interface type with a body), and either reads an include file that lies
in its own folder or has a conditional directive inside a class declaration. Of the units
that qualify, sorted by path, every STEP-th is taken per source tree.

Then the idioms of real libraries that the commands must keep the meaning of (IDIOMS): of the
units of both trees with at most MAX_LINES lines and a class, those not taken yet are ordered
by how many of the idioms they show (most first, then by path), and for each idiom in turn the
first IDIOM_UNITS that show it are taken. Last come the units of idioms/ (the sweep's own
small units, named relative to tests/data), for what the two trees lack (attributes)."""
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
IDIOM_UNITS = 2
RECORD_HEAD = re.compile(r"^\s*\w+\s*=\s*(packed\s+)?(record|object)\b(?!\s*;)", re.I)
VISIBILITY = re.compile(r"^\s*(strict\s+)?(private|public|protected)\b", re.I)
MEMBER = re.compile(r"^\s*(class\s+)?(procedure|function|constructor|operator|property)\b", re.I)
CONDITIONAL = re.compile(r"^\s*\{\$if", re.I)
IMPLEMENTATION_HEAD = re.compile(r"^\s*(procedure|function|constructor|destructor)\s+\w+\.\w+", re.I)
IDIOMS = ["record with methods and visibility", "object with methods and visibility", "generic list of a class",
          "pointer to a record", "implementation under a conditional", "include file under a conditional"]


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


def idioms(path):
    """The IDIOMS the unit shows; None for a unit too long or without a class."""
    try:
        with open(path, encoding="latin-1") as f:
            lines = f.read().splitlines()
    except OSError:
        return None
    if len(lines) > MAX_LINES or not any(re.match(r"^\s*unit\b", l, re.I) for l in lines[:80]):
        return None
    if not any(CLASS_HEAD.match(l) for l in lines):
        return None
    found = set()
    for i, line in enumerate(lines):
        m = RECORD_HEAD.match(line)
        if m:
            visibility = member = False
            for j in range(i + 1, min(len(lines), i + 200)):
                if CLASS_END.match(lines[j]):
                    break
                visibility = visibility or bool(VISIBILITY.match(lines[j]))
                member = member or bool(MEMBER.match(lines[j]))
            if visibility and member:
                found.add(IDIOMS[0] if m.group(2).lower() == "record" else IDIOMS[1])
        if re.search(r"(specialize\s+)?T(FPG|FPGObject|Object|)List\s*<\s*T\w+\s*>", line, re.I):
            found.add(IDIOMS[2])
        if re.match(r"^\s*P\w+\s*=\s*\^\s*T\w+\s*;", line, re.I):
            found.add(IDIOMS[3])
        if CONDITIONAL.match(line):
            for j in range(i + 1, min(len(lines), i + 4)):
                if IMPLEMENTATION_HEAD.match(lines[j]):
                    found.add(IDIOMS[4])
                    break
                if INCLUDE.search(lines[j]):
                    found.add(IDIOMS[5])
                    break
    return found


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
    shown = []
    for root, parts, _ in TREES:
        for part in parts:
            for folder, dirs, files in os.walk(os.path.join(root, part)):
                dirs.sort()
                for name in sorted(files):
                    path = os.path.join(folder, name)
                    if name.lower().endswith((".pp", ".pas")) and path not in out:
                        found = idioms(path)
                        if found:
                            shown.append((-len(found), path, found))
    shown.sort()
    taken = []
    for idiom in IDIOMS:
        taken += [p for _, p, f in shown if idiom in f and p not in taken][:IDIOM_UNITS]
    out += taken
    print(f"idioms: {len(taken)} taken", file=sys.stderr)
    here = os.path.dirname(os.path.abspath(__file__))
    own = sorted(n for n in os.listdir(os.path.join(here, "idioms")) if n.endswith(".pas"))
    out += [os.path.join("editing-sweep", "idioms", n) for n in own]
    target = os.path.join(here, "units.txt")
    with open(target, "w") as f:
        f.write("# Made by select-units.py; one unit a line.\n")
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
