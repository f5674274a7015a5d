#!/usr/bin/env python3
"""Finds words that a man page's alternating font macros (.BR, .RB, .IR, .RI, .BI, .IB) run
together. Those macros set their arguments one against the next with no space between, so
`.RB ( \\(dqstandard input\\(dq` reads "("standardinput"": two arguments that meet letter to
letter (or digit) are always a slip, a quoted argument split at its space. A word that is
meant to change font in its middle is written with \\fB...\\fR in one argument instead.

Usage: man_run_together.py PAGE...   (status 1 and each line named when one is found)"""

import re
import sys

ALTERNATING = {"BR", "RB", "IR", "RI", "BI", "IB"}


def arguments(text):
    """A macro line's arguments as troff splits them: words, or "quoted words" ("" inside a
    quoted one is a quote)."""
    return [quoted if quoted else word
            for quoted, word in re.findall(r'"((?:[^"]|"")*)"|(\S+)', text)]


def visible(argument):
    """The characters an argument shows: font changes and zero-width escapes dropped, the
    named characters as one character each."""
    text = re.sub(r"\\f(\[[^]]*\]|\(..|.)", "", argument)
    text = text.replace("\\&", "").replace("\\c", "").replace("\\(dq", '"')
    return re.sub(r"\\(\(..|\[[^]]*\]|.)", "#", text)  # any other escape: a sign, no letter


def faults(path):
    found = []
    with open(path, encoding="utf-8") as page:
        for number, line in enumerate(page, 1):
            macro = re.match(r"\.([A-Z]{2})\s", line)
            if not macro or macro.group(1) not in ALTERNATING:
                continue
            shown = [visible(a) for a in arguments(line[macro.end():].rstrip("\n"))]
            for left, right in zip(shown, shown[1:]):
                if left and right and left[-1].isalnum() and right[0].isalnum():
                    found.append(f"{path}:{number}: {macro.group(1)} runs "
                                 f"'{left}' and '{right}' together: {line.strip()}")
    return found


def main(pages):
    found = [fault for page in pages for fault in faults(page)]
    for fault in found:
        print(fault, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
