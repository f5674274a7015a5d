#!/usr/bin/env python3
"""Times the batch commands of tavro-level (export, to-tmx, to-json, sheet, gallery and check)
on 100, 1,000 and 10,000 levels, and prints a Markdown table of the time per level and the
peak resident memory of each, for this build and, when given, another build beside it (the
one before a change), in the same run. Each command writes into a new folder of the run's, so
no run finds the outputs of another.

A command whose time per level grows with the levels would take hours at 10,000 in a build
that is quadratic; --budget skips a larger count when the time measured at the smaller one,
grown by the square of the ratio of counts, would pass it, and the table says so.

Usage: bench/batch_bench.py BUILD_DIR [BEFORE_TAVRO_LEVEL] [--counts 100,1000,10000]
                            [--commands export,to-tmx,...] [--runs 1] [--budget 600]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from made_levels import walled_level

GNU_TIME = "/usr/bin/time"  # Debian's package time

# The command's arguments after the level files, given the run's output folder.
COMMANDS = {
    "export": lambda out: ["-o", out + "/"],
    "to-tmx": lambda out: ["-o", out + "/"],
    "to-json": lambda out: ["-o", out + "/"],
    "sheet": lambda out: ["-o", out + ".png", "--columns", "32"],
    "gallery": lambda out: ["-o", out],
    "check": lambda out: [],
}


def measure(tool, folder, command, names, out):
    """Seconds and peak resident kilobytes of one run. The peak is GNU time's: a process
    started from Python would count Python's own peak as its floor (about 14 MB)."""
    args = [tool, command, *names, *COMMANDS[command](out)]
    if args[-1].endswith("/"):
        os.makedirs(out)
    peak = os.path.join(folder, "peak")
    start = time.perf_counter()
    process = subprocess.run([GNU_TIME, "-f", "%M", "-o", peak, *args], cwd=folder,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    # check's 1 is its findings.
    if process.returncode != 0 and not (command == "check" and process.returncode == 1):
        sys.exit(f"{tool} {command} failed with {process.returncode}: "
                 f"{process.stderr.decode(errors='replace')}")
    with open(peak) as f:
        return seconds, int(f.read().split()[-1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("before", nargs="?")
    parser.add_argument("--counts", default="100,1000,10000")
    parser.add_argument("--commands", default=",".join(COMMANDS))
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--budget", type=float, default=600,
                        help="seconds a run may be expected to take")
    args = parser.parse_args()
    tools = [("this build", os.path.abspath(os.path.join(args.build, "src/tool/tavro-level")))]
    if args.before:
        tools.append(("before", os.path.abspath(args.before)))
    counts = [int(c) for c in args.counts.split(",")]
    commands = args.commands.split(",")
    results = {}  # (label, command, count) -> (seconds, kilobytes), or None when skipped
    with tempfile.TemporaryDirectory(prefix="tavro-batch-bench-") as folder:
        names = []
        for i in range(1, max(counts) + 1):
            name = f"LEVEL{i}.RAW"
            with open(os.path.join(folder, name), "wb") as f:
                f.write(walled_level(i))
            names.append(name)
        for command in commands:
            for label, tool in tools:
                last = None  # (count, seconds) of the last count run
                for count in counts:
                    if last and last[1] * (count / last[0]) ** 2 > args.budget:
                        results[(label, command, count)] = None
                        continue
                    runs = []
                    for n in range(args.runs):
                        out = os.path.join(folder, f"out-{command}-{count}-{n}")
                        runs.append(measure(tool, folder, command, names[:count], out))
                        for made in (out, out + ".png"):
                            if os.path.isdir(made):
                                shutil.rmtree(made)
                            elif os.path.exists(made):
                                os.remove(made)
                    seconds = statistics.median(r[0] for r in runs)
                    results[(label, command, count)] = (seconds, max(r[1] for r in runs))
                    last = (count, seconds)
                    print(f"{label}: {command} {count} levels, {seconds:.2f} s", file=sys.stderr)
    header = "| command | levels |"
    rule = "| --- | ---: |"
    for label, _ in tools:
        header += f" {label}: time per level | {label}: peak RSS |"
        rule += " ---: | ---: |"
    print(header)
    print(rule)
    for command in commands:
        for count in counts:
            row = f"| {command} | {count:,} |"
            for label, _ in tools:
                r = results[(label, command, count)]
                row += (" not run (over the budget) | |" if r is None else
                        f" {r[0] / count * 1000:.3f} ms | {r[1] / 1024:.1f} MB |")
            print(row)
    print()
    small, large = min(counts), max(counts)
    for command in commands:
        a, b = results[("this build", command, small)], results[("this build", command, large)]
        if a and b:
            print(f"- {command}: time per level at {large:,} is {b[0] / large / (a[0] / small):.2f}x"
                  f" that at {small:,} (target: at most 1.5x)")


if __name__ == "__main__":
    main()
