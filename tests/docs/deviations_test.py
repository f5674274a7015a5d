"""Holds the README's list of how Tavro on Linux differs from Tavro on DOS and the code's
"// Unlike DOS: [key]" comments together, point for point: each bullet of that section starts
with its key in brackets, each tagged comment under src/ repeats one key, and every key is on
both sides exactly once.

Run: deviations_test.py SOURCE_DIR"""

import os
import re
import sys

SECTION = "## How Tavro on Linux differs from Tavro on DOS"
TAG = "Unlike DOS:"
KEYED_TAG = re.compile(r"// Unlike DOS: \[([a-z0-9-]+)\] ")
KEYED_BULLET = re.compile(r"- \[([a-z0-9-]+)\] ")


def readme_keys(root, problems):
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        lines = f.read().split("\n")
    if SECTION not in lines:
        problems.append("README.md has no section '%s'" % SECTION)
        return []
    keys = []
    for number, line in enumerate(lines[lines.index(SECTION) + 1:], lines.index(SECTION) + 2):
        if line.startswith("## "):
            break
        if not line.startswith("- "):
            continue
        match = KEYED_BULLET.match(line)
        if match:
            keys.append((match.group(1), "README.md:%d" % number))
        else:
            problems.append("README.md:%d: a point without its [key]: %s" % (number, line))
    return keys


def code_keys(root, problems):
    keys = []
    for directory, subdirectories, files in os.walk(os.path.join(root, "src")):
        subdirectories.sort()
        for name in sorted(files):
            path = os.path.join(directory, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    if TAG not in line:
                        continue
                    where = "%s:%d" % (os.path.relpath(path, root), number)
                    match = KEYED_TAG.search(line)
                    if match and line.lstrip().startswith("// " + TAG):
                        keys.append((match.group(1), where))
                    else:
                        problems.append("%s: a tag not of the form '// %s [key] ...'" %
                                        (where, TAG))
    return keys


def compare(readme, code, problems):
    for side, keys in (("README.md", readme), ("the code", code)):
        seen = {}
        for key, where in keys:
            if key in seen:
                problems.append("%s: [%s] again in %s (first at %s)" %
                                (where, key, side, seen[key]))
            seen.setdefault(key, where)
    readme_set = {k for k, _ in readme}
    code_set = {k for k, _ in code}
    for key, where in readme:
        if key not in code_set:
            problems.append("%s: [%s] has no '// %s [%s]' comment under src/" %
                            (where, key, TAG, key))
    for key, where in code:
        if key not in readme_set:
            problems.append("%s: [%s] is not a point of the README's section '%s'" %
                            (where, key, SECTION[3:]))


def main():
    root = sys.argv[1]
    problems = []
    readme = readme_keys(root, problems)
    code = code_keys(root, problems)
    compare(readme, code, problems)
    if not readme:
        problems.append("README.md lists no difference at all")
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        return 1
    print("%d differences from DOS, each in README.md and at its place in the code" % len(readme))
    return 0


if __name__ == "__main__":
    sys.exit(main())
