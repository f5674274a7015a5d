#!/usr/bin/env python3
"""Times the calls of `tavro-level` that draw no picture (check, info, text, export, diff,
merge, take), whose time is mostly the program's start, and prints a Markdown table: the
median over many runs for this build and for each build given beside it, taken in turns in
the same run, with the ratio to the first build beside. Then one `tavro-level merge` beside
`git merge-file` on the same three files, each writing its result over OURS as git's merge
driver does, and the libraries each call loads (LD_DEBUG=libs). A spawn of /bin/true is
timed too: it is the floor of this way of timing.

Usage: bench/startup_bench.py BUILD_DIR [--beside NAME=TAVRO_LEVEL]... [--runs 400]
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

COLUMNS, ROWS = 20, 22


def level(changed=()):
    """A walled level of dots with its five starts placed and no 0 byte anywhere, so that git
    takes its file for text, and a row of T pieces (code 10, a line feed) across the middle,
    so that git's lines are half columns and a merge of distant cells is clean for git too;
    `changed` cells (x, y) hold a power dot instead."""
    grid = [[11] * ROWS for _ in range(COLUMNS)]
    for x in range(COLUMNS):
        grid[x][0] = grid[x][ROWS - 1] = 2
        grid[x][ROWS // 2] = 10
    for y in range(ROWS):
        grid[0][y] = grid[COLUMNS - 1][y] = 1
    for x, y in changed:
        grid[x - 1][y - 1] = 16
    cells = bytes(grid[x][y] for x in range(COLUMNS) for y in range(ROWS))
    return cells + bytes([108, 192, 96, 108, 108, 108, 120, 108, 132, 108])


def spawn_seconds(argv):
    """Wall time of one run in the current folder, from spawn to its end, which must be
    status 0 or 1."""
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                                       (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
    _, status = os.waitpid(pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) not in (0, 1):
        sys.exit(f"{' '.join(argv)} ended with {os.waitstatus_to_exitcode(status)}")
    return seconds


def libraries(argv):
    """The shared objects the dynamic loader initialises for one run."""
    env = dict(os.environ, LD_DEBUG="libs")
    err = subprocess.run(argv, env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, check=False).stderr.decode(errors="replace")
    return len({line.split("calling init:")[1].strip()
                for line in err.splitlines() if "calling init:" in line})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--beside", action="append", default=[], metavar="NAME=TAVRO_LEVEL")
    parser.add_argument("--runs", type=int, default=400)
    args = parser.parse_args()
    tools = [("this build", os.path.abspath(os.path.join(args.build, "src/tool/tavro-level")))]
    for item in args.beside:
        name, _, path = item.partition("=")
        tools.append((name, os.path.abspath(path)))
    git = shutil.which("git")
    if git is None:
        sys.exit("git is needed for git merge-file")

    # On tmpfs where there is one, so that the disk's flushes do not drown the start.
    folder = tempfile.mkdtemp(dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    os.chdir(folder)
    try:
        files = {"A.RAW": level(), "B.RAW": level([(3, 3)]), "BASE.RAW": level(),
                 "OURS.RAW": level([(3, 3)]), "THEIRS.RAW": level([(17, 20)])}
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        calls = [
            ("check", ["check", "A.RAW"]),
            ("info", ["info", "A.RAW"]),
            ("text", ["text", "A.RAW"]),
            ("export", ["export", "A.RAW", "-o", "OUT.LEV"]),
            ("diff", ["diff", "A.RAW", "B.RAW"]),
            ("merge", ["merge", "BASE.RAW", "OURS.RAW", "THEIRS.RAW", "-o", "MERGED.RAW"]),
            ("take", ["take", "B.RAW", "A.RAW", "mok", "-o", "TAKEN.RAW"]),
        ]
        floor = ("spawn of /bin/true", ["/bin/true"])
        # An older build may lack a command: it is left out of that build's column.
        has = {(tool_name, call) for tool_name, tool in tools for call, argv in calls
               if subprocess.run([tool] + argv, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL).returncode in (0, 1)}
        times = {}
        for _ in range(args.runs):
            runs = [(floor[0], floor[1])]
            for tool_name, tool in tools:
                runs += [((tool_name, call), [tool] + argv) for call, argv in calls
                         if (tool_name, call) in has]
            random.shuffle(runs)
            for key, argv in runs:
                times.setdefault(key, []).append(spawn_seconds(argv))
        ms = {key: statistics.median(v) * 1000 for key, v in times.items()}

        # git's merge driver writes over OURS: both do, OURS put back before each run.
        merge_times = {"tavro-level merge": [], "git merge-file": []}
        ours = os.path.join(folder, "OURS.RAW")
        base, theirs = os.path.join(folder, "BASE.RAW"), os.path.join(folder, "THEIRS.RAW")
        # tavro-level's order is BASE OURS THEIRS; git's is OURS BASE THEIRS.
        merges = {"tavro-level merge": [tools[0][1], "merge", base, ours, theirs],
                  "git merge-file": [git, "merge-file", ours, base, theirs]}
        for _ in range(args.runs):
            order = list(merges)
            random.shuffle(order)
            for name in order:
                with open(ours, "wb") as f:
                    f.write(files["OURS.RAW"])
                merge_times[name].append(spawn_seconds(merges[name]))
                with open(ours, "rb") as f:
                    if f.read() != level([(3, 3), (17, 20)]):
                        sys.exit(f"{name} did not take both sides")
        merge_ms = {name: statistics.median(v) * 1000 for name, v in merge_times.items()}

        print(f"Median of {args.runs} runs each, in turns, ms (ratio to {tools[1][0]})"
              if len(tools) > 1 else f"Median of {args.runs} runs each, ms")
        print()
        print("| call | " + " | ".join(name for name, _ in tools) +
              (" | ratio |" if len(tools) > 1 else " |"))
        print("|---|" + "---:|" * (len(tools) + (1 if len(tools) > 1 else 0)))
        for call, _ in calls:
            row = [f"{ms[(name, call)]:.2f}" if (name, call) in ms else "—" for name, _ in tools]
            ratio = ""
            if len(tools) > 1:
                ratio = (f" | {ms[(tools[0][0], call)] / ms[(tools[1][0], call)]:.2f}"
                         if (tools[1][0], call) in ms else " | —")
            print(f"| {call} | " + " | ".join(row) + ratio + " |")
        print(f"| {floor[0]} (the floor) | {ms[floor[0]]:.2f} |" + " |" * len(tools))
        print()
        print("| one merge over OURS | ms |")
        print("|---|---:|")
        for name, value in merge_ms.items():
            print(f"| {name} | {value:.2f} |")
        print(f"| ratio | {merge_ms['tavro-level merge'] / merge_ms['git merge-file']:.2f} |")
        print()
        print("| libraries loaded (LD_DEBUG=libs) | " + " | ".join(n for n, _ in tools) + " |")
        print("|---|" + "---:|" * len(tools))
        for call, argv in calls[:1] + [("sheet", ["sheet", "A.RAW", "-o", "S.png"])]:
            print(f"| {call} | " + " | ".join(str(libraries([t] + argv))
                                             for _, t in tools) + " |")
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
