#!/usr/bin/env python3
"""Times `tavro-level sheet` on 100, 1,000 and 10,000 levels and prints a Markdown table of
the time per level, the peak resident memory and the picture's size, for this build and,
when given, another build beside it (the one before a change), in the same run.

Usage: bench/sheet_bench.py BUILD_DIR [BEFORE_TAVRO_LEVEL] [--counts 100,1000,10000]
                            [--runs 3]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

from made_levels import CODE_WITHOUT_TILE, MAP_CODES, walled_level



def measure(tool, folder, names, out):
    """Seconds and peak resident kilobytes of one run."""
    start = time.perf_counter()
    process = subprocess.Popen([tool, "sheet", *names, "-o", out, "--columns", "32"],
                               cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    err = process.stderr.read().decode(errors="replace")
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{tool} failed: {err}")
    return seconds, usage.ru_maxrss


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("before", nargs="?")
    parser.add_argument("--counts", default="100,1000,10000")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    tools = [("this build", os.path.abspath(os.path.join(args.build, "src/tool/tavro-level")))]
    if args.before:
        tools.append(("before", os.path.abspath(args.before)))
    counts = [int(c) for c in args.counts.split(",")]
    rows = []
    with tempfile.TemporaryDirectory(prefix="tavro-sheet-bench-") as folder:
        names = []
        for i in range(1, max(counts) + 1):
            name = f"LEVEL{i}.RAW"
            with open(os.path.join(folder, name), "wb") as f:
                f.write(walled_level(i, MAP_CODES + [CODE_WITHOUT_TILE]))
            names.append(name)
        for count in counts:
            for label, tool in tools:
                out = os.path.join(folder, "sheet.png")
                runs = [measure(tool, folder, names[:count], out) for _ in range(args.runs)]
                seconds = statistics.median(r[0] for r in runs)
                rss = max(r[1] for r in runs)
                rows.append((label, count, seconds, rss, os.path.getsize(out)))
                print(f"{label}: {count} levels, {seconds:.2f} s, {rss} KB", file=sys.stderr)
    print("| build | levels | time per level | peak RSS | picture | bytes per level |")
    print("| --- | ---: | ---: | ---: | ---: | ---: |")
    for label, count, seconds, rss, size in rows:
        print(f"| {label} | {count:,} | {seconds / count * 1000:.3f} ms | {rss / 1024:.1f} MB "
              f"| {size / 1e6:.2f} MB | {size / count:,.0f} |")
    ours = {count: (s, rss) for label, count, s, rss, _ in rows if label == "this build"}
    if min(counts) in ours and max(counts) in ours:
        small, large = ours[min(counts)], ours[max(counts)]
        print(f"\nAt {max(counts):,} levels against {min(counts):,}: time per level "
              f"{large[0] / max(counts) / (small[0] / min(counts)):.2f}x, peak RSS "
              f"{large[1] / small[1]:.2f}x (targets: at most 1.2x each).")
    if args.before:
        for count in counts:
            mine = [r for r in rows if r[0] == "this build" and r[1] == count][0]
            theirs = [r for r in rows if r[0] == "before" and r[1] == count][0]
            print(f"At {count:,} levels this build is {theirs[2] / mine[2]:.1f}x as fast per "
                  f"level as the one before (target at 1,000: at least 4x).")


if __name__ == "__main__":
    main()
