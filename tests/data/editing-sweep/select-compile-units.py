#!/usr/bin/env python3
"""Writes compile-units.txt: the units the compile check of the editing sweep compiles, each
with the compiler options it needs ("path [option ...]", a path relative to tests/data or
absolute).

A unit is taken when Free Pascal compiles it on its own, the way the check does: its text in a
scratch folder under its own name, "-FU" to a scratch output folder, its include files found
in its own folder, against the installed units, in the mode it names itself. Candidates: the
shared fixtures of data/editing-real-code (in Delphi mode, which they are written for), the
units of units.txt (those in tests/data in Delphi mode too), and the other Free Pascal units
that qualify by the rule of select-units.py. Units whose compile takes more than MAX_SECONDS are left out: the check
compiles each unit a dozen times, and the whole check has a time budget in CI."""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.dirname(HERE)
MAX_SECONDS = 0.6
sys.path.insert(0, HERE)
select_units = __import__("select-units")


IMPLEMENTATION = re.compile(rb"^\s*implementation\b", re.I | re.M)


def compiles(path, options, probe=False):
    """(compiles, seconds) of one compile as the check makes it; with probe, of the unit with
    a constant declared at the end of its interface."""
    folder = tempfile.mkdtemp(prefix="kyx-compile-")
    try:
        os.makedirs(os.path.join(folder, "src"))
        os.makedirs(os.path.join(folder, "out"))
        source = os.path.join(folder, "src", os.path.basename(path))
        with open(path, "rb") as f:
            text = f.read()
        if probe:
            m = IMPLEMENTATION.search(text)
            if not m:
                return False, 0.0
            text = text[:m.start()] + b"const KyxProbe = 0;\n" + text[m.start():]
        with open(source, "wb") as f:
            f.write(text)
        out = os.path.join(folder, "out")
        args = ["fpc"] + options + ["-ve", "-FU" + out, "-FE" + out, "-Fi" + os.path.dirname(path), source]
        start = time.monotonic()
        try:
            ok = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60).returncode == 0
        except subprocess.TimeoutExpired:
            ok = False
        return ok, time.monotonic() - start
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    candidates = []
    fixtures = os.path.join(DATA, "editing-real-code")
    for name in sorted(os.listdir(fixtures)):
        if name.endswith(".pas") and "." not in name[:-4]:
            candidates.append((os.path.join("editing-real-code", name), ["-Mdelphi"]))
    listed = [l.strip() for l in open(os.path.join(HERE, "units.txt")) if l.strip() and not l.startswith("#")]
    others = []
    root, parts, _ = select_units.TREES[0]
    for part in parts:
        for folder, dirs, files in os.walk(os.path.join(root, part)):
            dirs.sort()
            for name in sorted(files):
                path = os.path.join(folder, name)
                if name.lower().endswith((".pp", ".pas")) and path not in listed and select_units.qualifies(path):
                    others.append(path)
    # (A unit of units.txt in tests/data is one of the sweep's own, written for Delphi mode.)
    candidates += [(p, [] if p.startswith("/") else ["-Mdelphi"]) for p in listed + sorted(others)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda c: compiles(os.path.join(DATA, c[0]) if not c[0].startswith("/") else c[0], c[1]),
                                candidates))
    fast = [c for c, (ok, seconds) in zip(candidates, results) if ok and seconds <= MAX_SECONDS]
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        probes = list(pool.map(lambda c: compiles(os.path.join(DATA, c[0]) if not c[0].startswith("/") else c[0], c[1], True),
                               fast))
    taken = [c for c, (ok, _) in zip(fast, probes) if ok]
    print(f"{len(fast) - len(taken)} do not compile once their interface changes", file=sys.stderr)
    slow = sum(1 for ok, seconds in results if ok and seconds > MAX_SECONDS)
    print(f"{len(candidates)} candidates, {len(taken)} taken, {slow} compile but slowly", file=sys.stderr)
    with open(os.path.join(HERE, "compile-units.txt"), "w") as f:
        f.write("# Made by select-compile-units.py; one unit a line: path, then its compiler options.\n")
        for path, options in taken:
            f.write(" ".join([path] + options) + "\n")


if __name__ == "__main__":
    main()
