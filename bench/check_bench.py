"""tavro-level check over 10,000 level files in one call, beside reading the same files with
cat, taking turns in one run. The fastest of each counts, as the least disturbed by whatever
else the machine runs.

Run: check_bench.py TAVRO_LEVEL_BINARY (measure.py runs it for its table)."""

import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

FILES = 10000
REPETITIONS = 10


def make_levels(directory):
    """Levels a team keeps: walled, mostly dots, some with findings; the names they give."""
    rng = random.Random(16)
    names = []
    for i in range(FILES):
        cells = bytearray([11] * 440)
        for x in range(20):
            cells[x * 22] = cells[x * 22 + 21] = 2
        for y in range(22):
            cells[y] = cells[19 * 22 + y] = 1
        for _ in range(rng.randrange(40, 160)):
            cells[rng.randrange(440)] = rng.choice([0, 1, 2, 5, 6, 16, 17, 18, 23, 200])
        starts = bytearray(rng.randrange(1, 19) * 12 for _ in range(10))
        name = os.path.join(directory, "LEVEL%05d.RAW" % i)
        with open(name, "wb") as f:
            f.write(bytes(cells) + bytes(starts))
        names.append(os.path.basename(name))
    return names


def timed(argv, cwd):
    begin = time.perf_counter()
    result = subprocess.run(argv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - begin
    if result.returncode not in (0, 1):
        raise RuntimeError("%s failed: %s" % (argv[0], result.stderr.decode()))
    return elapsed


def measure(tool):
    """The fastest time of check and of cat over the same files, in seconds."""
    directory = tempfile.mkdtemp(prefix="tavro-check-bench-")
    try:
        names = make_levels(directory)
        runs = {"check": [tool, "check"] + names, "cat": ["cat"] + names}
        best = {}
        for name in runs:  # once each first, so that both find the files in the page cache
            timed(runs[name], directory)
        order = list(runs) * REPETITIONS
        random.shuffle(order)
        for name in order:
            t = timed(runs[name], directory)
            best[name] = min(best.get(name, t), t)
        return best
    finally:
        shutil.rmtree(directory, ignore_errors=True)


if __name__ == "__main__":
    best = measure(os.path.abspath(sys.argv[1]))
    print("check %.1f ms, cat %.1f ms, ratio %.2f (target at most 2)"
          % (best["check"] * 1e3, best["cat"] * 1e3, best["check"] / best["cat"]))
