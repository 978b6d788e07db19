#!/usr/bin/env python3
"""A plain model of the line alignment of the difference viewer, written step by step.

It follows the engine's rules literally (no speed-ups) so that its counts can be compared with
the C++ engine's: python3 linemodel.py LEFT RIGHT [EQUAL RESYNC [case] [lead] [trail]]
prints "lines=<output length> nonequal=<2 x changed + deleted + inserted>".
"""
import sys

EQUAL, CHANGED, DELETED, INSERTED, FILLER = 0, 1, 2, 3, 4


def read_lines(path):
    data = open(path, "rb").read()
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        text = data.decode("cp1252", errors="replace")
    lines, start, i, n = [], 0, 0, len(text)
    while i < n:
        c = text[i]
        if c == "\r" or c == "\n":
            lines.append(text[start:i])
            if c == "\r" and i + 1 < n and text[i + 1] == "\n":
                i += 1
            i += 1
            start = i
        else:
            i += 1
    if start < n:
        lines.append(text[start:])
    return lines


def fold(s):
    # simple case folding one character at a time (the lengths stay equal)
    out = []
    for ch in s:
        f = ch.casefold()
        out.append(f if len(f) == 1 else ch.lower() if len(ch.lower()) == 1 else ch)
    return "".join(out)


class Model:
    def __init__(self, left, right, equal=5, resync=15, case=False, lead=False, trail=False):
        self.left, self.right = left, right
        self.equal, self.resync = max(equal, 1), max(resync, 2)
        self.case, self.lead, self.trail = case, lead, trail
        self.comparisons = 0

    def same(self, a, b):
        self.comparisons += 1
        if self.trail:
            while a and a[-1] <= " ":
                a = a[:-1]
            while b and b[-1] <= " ":
                b = b[:-1]
        if self.lead:
            while a and a[0] <= " ":
                a = a[1:]
            while b and b[0] <= " ":
                b = b[1:]
        if self.case:
            return len(a) == len(b) and fold(a) == fold(b)
        return a == b

    def runs_match(self, i, j, n):
        if len(self.left) - i < n or len(self.right) - j < n:
            return False
        for k in range(n):
            if not self.same(self.left[i + k], self.right[j + k]):
                return False
        return True

    def compute(self):
        L, R = self.left, self.right
        lo, ro = [], []
        i = j = 0
        while i < len(L) and j < len(R):
            if self.runs_match(i, j, 1):
                lo.append((L[i], EQUAL)); ro.append((R[j], EQUAL)); i += 1; j += 1
                continue
            d = None
            for cand in range(j + 1, j + self.resync + 1):
                if self.runs_match(i, cand, self.equal):
                    d = cand
                    break
            if d is not None:
                for k in range(j, d):
                    lo.append(("", FILLER)); ro.append((R[k], INSERTED))
                j = d
                continue
            for cand in range(i + 1, i + self.resync + 1):
                if self.runs_match(cand, j, self.equal):
                    d = cand
                    break
            if d is not None:
                for k in range(i, d):
                    lo.append((L[k], DELETED)); ro.append(("", FILLER))
                i = d
                continue
            lo.append((L[i], CHANGED)); ro.append((R[j], CHANGED)); i += 1; j += 1
        if i < len(L):
            for k in range(i, len(L)):
                lo.append((L[k], DELETED)); ro.append(("", FILLER))
        elif j < len(R):
            for k in range(j, len(R)):
                lo.append(("", FILLER)); ro.append((R[k], INSERTED))
        return lo, ro


def nonequal(lo, ro):
    kinds = [k for _, k in lo] + [k for _, k in ro]
    return sum(1 for k in kinds if k in (CHANGED, DELETED, INSERTED))


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    left, right = read_lines(argv[1]), read_lines(argv[2])
    equal = int(argv[3]) if len(argv) > 3 else 5
    resync = int(argv[4]) if len(argv) > 4 else 15
    flags = set(argv[5:])
    m = Model(left, right, equal, resync, "case" in flags, "lead" in flags, "trail" in flags)
    lo, ro = m.compute()
    print("lines=%d nonequal=%d comparisons=%d" % (len(lo), nonequal(lo, ro), m.comparisons))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
