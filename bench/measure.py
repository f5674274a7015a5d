"""Measures Tavro and prints one Markdown table: the benchmarks of the core beside the floors
they ran with, then the whole program in a real window under Xvfb beside two floors on the
same X server, the programs taking turns: a bare Xlib window and a minimal SDL2 program that
draws into its window's surface as the editor does (bench/floors/). The window is watched from
outside by bench/observer.cpp: start-up to the mapped window and to its first pixels, key to
screen, resident memory; idle processor time and wake-ups come from /proc.

Run: measure.py BUILD_DIR [BEFORE_TAVRO] (bench/run.sh builds first and passes BUILD_DIR).
With BEFORE_TAVRO, another build of the editor is measured in the same runs, for a table of
before and after."""

import glob
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from tavro_window import Editor, XServer  # noqa: E402
from desktop import Weston, WaylandEditor  # noqa: E402
import check_bench  # noqa: E402

RUNS = 15           # of every whole-program figure, after one that is not counted
KEYS = 500          # timed keys of each kind in each run
IDLE_SECONDS = 10
LATENCY_KEYS = 1000  # of a level designer, in each run with the recovery copy on or off
REPETITIONS = 10    # of each benchmark, in random order; the fastest counts, as the least
                    # disturbed by whatever else the machine runs
# Window pixels that each timed key changes: the picture's top-left corner, where the cursor
# moves between cells (1, 1) and (2, 1) and shows the selected tile. N and E step the tile
# up and down (a key of one character), Right and Left move the cursor (two characters).
CHECK = "0,0,160,100"
PAIRS = ("n,e", "Right,Left")

# --- Benchmarks of the core -------------------------------------------------------------------


def run_benchmarks(binary):
    """The fastest repetition of each benchmark, in nanoseconds of real time."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        run = subprocess.run([binary, "--benchmark_repetitions=%d" % REPETITIONS,
                              "--benchmark_enable_random_interleaving=true",
                              "--benchmark_out=" + out.name, "--benchmark_out_format=json"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if run.returncode != 0:
            raise RuntimeError("the benchmarks failed:\n" + run.stderr)
        data = json.load(open(out.name))
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
    best = {}
    for b in data["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        t = b["real_time"] * scale[b["time_unit"]]
        name = b["run_name"].removesuffix("/real_time")
        best[name] = min(best.get(name, t), t)
    return best


# --- Whole-program figures ----------------------------------------------------------------------

class OrdinaryUser:
    """Whom the whole programs run as: the user running this, or for the superuser an ordinary
    account (nobody), as a level designer is one; Xlib keeps its compiled Compose table for
    ordinary users only. The programs are copied into a home of its own, where that account
    may run them whatever folder the build is in."""

    def __init__(self):
        self.ids = (65534, 65534) if os.geteuid() == 0 else None
        self.home = tempfile.mkdtemp(prefix="tavro-bench-home-")
        self.work = os.path.join(self.home, "work")
        for folder in (self.home, os.path.join(self.home, "bin"), self.work):
            os.makedirs(folder, exist_ok=True)
            os.chmod(folder, 0o755)
            if self.ids:
                os.chown(folder, *self.ids)

    def program(self, path):
        copy = os.path.join(self.home, "bin", "%d-%s" % (len(os.listdir(
            os.path.join(self.home, "bin"))), os.path.basename(path)))
        shutil.copy(path, copy)
        return copy

    def env(self, server):
        return dict(server.env, HOME=self.home, XDG_STATE_HOME=os.path.join(self.home, "state"),
                    XDG_CACHE_HOME=os.path.join(self.home, "cache"))

    def become(self):
        if self.ids:
            os.setgroups([])
            os.setgid(self.ids[1])
            os.setuid(self.ids[0])

    def close(self):
        shutil.rmtree(self.home, ignore_errors=True)


def observe(server, user, observer, argv, keys):
    """One start of a program watched by the observer: map and first-pixel ms, resident kB
    after the keys, and per pair of keys the microseconds of each."""
    args = [observer]
    if keys:
        args += ["--keys", str(KEYS), "--check", CHECK]
        for pair in PAIRS:
            args += ["--pair", pair]
    run = subprocess.run(args + ["--"] + argv, cwd=user.work, env=user.env(server),
                         preexec_fn=user.become, capture_output=True, text=True, timeout=300)
    if run.returncode != 0:
        raise RuntimeError("the observer failed on %s:\n%s" % (argv[0], run.stderr))
    seen = {"keys": {}}
    for line in run.stdout.splitlines():
        fields = line.split()
        if fields[0] == "keys":
            seen["keys"][fields[1]] = [int(v) for v in fields[2:]]
        else:
            seen[fields[0]] = float(fields[1])
    return seen


def task_switches(pid):
    """Voluntary context switches of every thread: each one is a wake-up after a sleep."""
    total = 0
    for status in glob.glob("/proc/%d/task/*/status" % pid):
        for line in open(status):
            if line.startswith("voluntary_ctxt_switches:"):
                total += int(line.split()[1])
    return total


def cpu_ticks(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime, every thread


def idle_run(server, user, programs):
    """Percent of a core and wake-ups per second of each program over IDLE_SECONDS with its
    window open and showing a frame, all of them idle side by side."""
    running = {}
    try:
        for name, argv in programs.items():
            running[name] = subprocess.Popen(argv, cwd=user.work, env=user.env(server),
                                             preexec_fn=user.become, stdin=subprocess.DEVNULL,
                                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for name, process in running.items():
            found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                    str(process.pid)], env=server.env, capture_output=True,
                                   text=True, timeout=30, check=True)
            window = found.stdout.split()[0]
            # The editor's first frame comes with its first key.
            subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "n"],
                           env=server.env, check=True, timeout=30)
        time.sleep(1)
        before = {n: (cpu_ticks(p.pid), task_switches(p.pid)) for n, p in running.items()}
        t0 = time.monotonic()
        time.sleep(IDLE_SECONDS)
        after = {n: (cpu_ticks(p.pid), task_switches(p.pid)) for n, p in running.items()}
        elapsed = time.monotonic() - t0
    finally:
        for process in running.values():
            process.kill()
            process.wait()
    ticks = os.sysconf("SC_CLK_TCK")
    return {n: (100.0 * (after[n][0] - before[n][0]) / ticks / elapsed,
                (after[n][1] - before[n][1]) / elapsed) for n in running}


def whole_program(build, before):
    """Every whole-program figure of each program, a list with one entry per run."""
    user = OrdinaryUser()
    observer = user.program(os.path.join(build, "bench", "tavro_observer"))
    programs = {"xlib": [user.program(os.path.join(build, "bench", "floor_xlib_window"))],
                "sdl": [user.program(os.path.join(build, "bench", "floor_sdl_window"))],
                "tavro": [user.program(os.path.join(build, "src", "tavro")), "LEVEL1"]}
    if before:
        programs["before"] = [user.program(before), "LEVEL1"]
    figures = {name: [] for name in programs}
    idle = {name: [] for name in programs if name != "xlib"}
    rng = random.Random(14)
    server = XServer()
    try:
        for run in range(RUNS + 1):
            order = list(programs)
            rng.shuffle(order)
            for name in order:
                seen = observe(server, user, observer, programs[name], keys=name != "xlib")
                if run > 0:
                    figures[name].append(seen)
        for run in range(RUNS):
            for name, value in idle_run(server, user, {n: programs[n] for n in idle}).items():
                idle[name].append(value)
    finally:
        server.close()
        user.close()
    return figures, idle


def spread(values, fmt):
    """Median, then the range in brackets."""
    return (fmt + " (" + fmt + "–" + fmt + ")") % (statistics.median(values), min(values),
                                                   max(values))


# --- The recovery copy's share of key to screen ---------------------------------------------------

# The keys of a level designer at work: mostly moves, then stamps, tile selections and now and
# then a start marker. Arrows and function keys are two characters, so two frames.
def designer_keys(count):
    rng = random.Random(8)
    keys = []
    for _ in range(count):
        p = rng.randrange(100)
        if p < 55:
            keys.append(rng.choice(["Right", "Left", "Up", "Down"]))
        elif p < 75:
            keys.append("Return")
        elif p < 90:
            keys.append(str(rng.randrange(10)))
        elif p < 96:
            keys.append(rng.choice(["n", "e"]))
        else:
            keys.append("F%d" % rng.randint(1, 5))
    return keys


TWO_CHARACTER_KEYS = {"Right", "Left", "Up", "Down", "F1", "F2", "F3", "F4", "F5"}


def key_to_screen(server, latency_binary, recovery=True, weston=None):
    """Microseconds from each key's press entering SDL's queue to the present that shows it,
    with the editor keeping its recovery copy, or with the copy turned off; with `weston`,
    the editor is its Wayland client."""
    keys = designer_keys(LATENCY_KEYS)
    saved_env = server.env
    if not recovery:
        server.env = dict(server.env, TAVRO_RECOVERY="0")
    try:
        if weston:
            editor = WaylandEditor(latency_binary, server, weston)
        else:
            editor = Editor(latency_binary, server)
    finally:
        server.env = saved_env
    try:
        editor.start_reading()
        editor.keys(*keys)
        editor.keys("q")
        status, _, err = editor.finish(timeout=60)
    finally:
        editor.cleanup()
    if status != 0:
        raise RuntimeError("the timed editor ended with status %d" % status)
    line = [l for l in err.decode().splitlines() if l.startswith("key-to-screen-us:")][0]
    values = [int(v) for v in line.split()[1:]]
    if len(values) < LATENCY_KEYS + 1:
        raise RuntimeError("only %d keys were timed" % len(values))
    values = values[-(LATENCY_KEYS + 1):-1]  # the keys typed, without the warm-up and Q
    one = [v for k, v in zip(keys, values) if k not in TWO_CHARACTER_KEYS]
    two = [v for k, v in zip(keys, values) if k in TWO_CHARACTER_KEYS]
    return values, one, two


# --- The table ---------------------------------------------------------------------------------

def time_text(ns):
    if ns >= 1e6:
        return "%.2f ms" % (ns / 1e6)
    if ns >= 1e3:
        return "%.1f µs" % (ns / 1e3)
    return "%.0f ns" % ns


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * p / 100))]


def verdict(ok):
    return "met" if ok else "**not met**"


def main():
    build = os.path.abspath(sys.argv[1])
    before = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    bench = run_benchmarks(os.path.join(build, "bench", "tavro_bench"))
    figures, idle = whole_program(build, before)
    # The copy's share of key to screen, against the run to run noise: runs with the copy off
    # and on, taken in turn.
    server = XServer()
    try:
        latency_binary = os.path.join(build, "bench", "tavro_key_latency")
        medians = {True: [], False: []}
        for recovery in (True, False, True, False):
            medians[recovery].append(statistics.median(
                key_to_screen(server, latency_binary, recovery)[0]))
    finally:
        server.close()
    check = check_bench.measure(os.path.join(build, "src", "tool", "tavro-level"))
    # The designer's keys under a Wayland compositor, itself a window of another private
    # server, beside the same keys on X.
    server = XServer()
    try:
        latency, one, two = key_to_screen(server, latency_binary)
        weston = Weston(server)
        try:
            wayland, wayland_one, wayland_two = key_to_screen(server, latency_binary, weston=weston)
        finally:
            weston.close()
    finally:
        server.close()

    rows = []

    # Each verdict is made on the figure as the table shows it.
    def against_floor(what, figure, floor_name, floor, target=None):
        ratio = round(bench[figure] / bench[floor], 2)
        floor_text = "%s %s" % (floor_name, time_text(bench[floor]))
        rows.append((what, time_text(bench[figure]), floor_text,
                     "%.2f" % ratio, "≤ %g × floor" % target if target else "—",
                     verdict(ratio <= target) if target else "—"))

    against_floor("frame composition, new level", "BM_ComposeFrame/new_level",
                  "one 64000-byte memset + memcpy", "BM_FloorClearAndCopy")
    against_floor("frame composition, worst grid (all 23)", "BM_ComposeFrame/worst_grid",
                  "one 64000-byte memset + memcpy", "BM_FloorClearAndCopy", 3)
    against_floor("present conversion, 64000 indices to ARGB8888", "BM_PresentConversion",
                  "64000-entry table lookup", "BM_FloorTableLookup", 1.5)
    keys_per_second = round(100000 / (bench["BM_EditLevel"] / 1e9))
    rows.append(("EditLevel, 100,000 scripted keys with their frames",
                 "{:,} keys/s".format(keys_per_second), "target 50,000 keys/s",
                 "%.2f" % (keys_per_second / 50000), "≥ 50,000 keys/s",
                 verdict(keys_per_second >= 50000)))
    against_floor("SaveLevel + ExportLevel (flushed to disk)", "BM_SaveAndExport",
                  "the same two files written, flushed, renamed by hand",
                  "BM_FloorSafeWriteTwoFiles")
    against_floor("LoadLevel", "BM_LoadLevel", "open + read 450 bytes + close",
                  "BM_FloorReadFile")
    against_floor("recovery copy, one key that changes the level (flushed to disk)",
                  "BM_RecoveryCopyPerChangedKey", "the same bytes written, flushed, renamed "
                  "by hand", "BM_FloorFlushedRename")
    runs = lambda recovery: ", ".join("%.2f" % (m / 1e3) for m in medians[recovery])
    on, off = statistics.mean(medians[True]), statistics.mean(medians[False])
    noise = max(max(medians[r]) - min(medians[r]) for r in (True, False))
    rows.append(("key to screen with the recovery copy on, off (medians of %d runs each)" %
                 len(medians[True]), "on %s ms; off %s ms" % (runs(True), runs(False)),
                 "run-to-run spread %.2f ms" % (noise / 1e3), "%.2f" % (on / off),
                 "on − off ≤ the spread", verdict(on - off <= noise)))

    ratio = round(check["check"] / check["cat"], 2)
    rows.append(("tavro-level check, %s level files in one call" % "{:,}".format(
                     check_bench.FILES), "%.0f ms" % (check["check"] * 1e3),
                 "cat of the same files to /dev/null %.0f ms" % (check["cat"] * 1e3),
                 "%.2f" % ratio, "≤ 2 × cat", verdict(ratio <= 2)))
    median = statistics.median(latency) / 1e3
    rows.append(("key to screen under Wayland (weston), designer's keys, median of %d keys" %
                 len(wayland), "%.2f ms" % (statistics.median(wayland) / 1e3),
                 "X11 %.2f ms" % median, "", "", ""))
    rows.append(("… keys of one character (%d)" % len(wayland_one),
                 "%.2f ms" % (statistics.median(wayland_one) / 1e3),
                 "X11 %.2f ms" % (statistics.median(one) / 1e3), "", "", ""))
    rows.append(("… keys of two characters: arrows, F1..F5 (%d)" % len(wayland_two),
                 "%.2f ms" % (statistics.median(wayland_two) / 1e3),
                 "X11 %.2f ms" % (statistics.median(two) / 1e3), "", "", ""))

    # The whole program: each figure beside its floor in the same runs; a ratio of medians.
    editors = ["tavro"] + (["before"] if before else [])
    label = {"tavro": "Tavro", "before": "Tavro before"}

    def per_run(name, f):
        return [f(seen) for seen in figures[name]]

    def whole_row(what, f, unit, floor_name, target):
        floor = per_run(floor_name, f)
        floor_text = "%s %s %s" % ("bare Xlib" if floor_name == "xlib" else "minimal SDL2",
                                   spread(floor, "%.2f"), unit)
        for name in editors:
            mine = per_run(name, f)
            ratio = round(statistics.median(mine) / statistics.median(floor), 2)
            met = ratio <= target if target else None
            rows.append(("%s, %s" % (what, label[name]), spread(mine, "%.2f") + " " + unit,
                         floor_text, "%.2f" % ratio,
                         "≤ %g × minimal SDL2" % target if target else "—",
                         verdict(met) if target else "—"))

    whole_row("exec to mapped window, ms", lambda s: s["map-ms"], "ms", "sdl", 0.8)
    whole_row("exec to mapped window beside bare Xlib, ms", lambda s: s["map-ms"], "ms", "xlib",
              None)
    whole_row("exec to first pixels, ms", lambda s: s["damage-ms"], "ms", "sdl", 0.8)
    whole_row("key to screen, N and E (one character), median of %d keys, ms" % KEYS,
              lambda s: statistics.median(s["keys"]["n,e"]) / 1e3, "ms", "sdl", 1.25)
    whole_row("key to screen, Right and Left (two characters), median of %d keys, ms" % KEYS,
              lambda s: statistics.median(s["keys"]["Right,Left"]) / 1e3, "ms", "sdl", 1.25)
    whole_row("key to screen, N and E, 99th percentile, ms",
              lambda s: percentile(s["keys"]["n,e"], 99) / 1e3, "ms", "sdl", 2)
    whole_row("key to screen, Right and Left, 99th percentile, ms",
              lambda s: percentile(s["keys"]["Right,Left"], 99) / 1e3, "ms", "sdl", 2)
    whole_row("resident memory after the keys, MB", lambda s: s["rss-kb"] / 1024, "MB", "sdl",
              1.15)
    for name in editors:
        cpu = [c for c, _ in idle[name]]
        wakeups = [w for _, w in idle[name]]
        floor_cpu = [c for c, _ in idle["sdl"]]
        floor_wakeups = [w for _, w in idle["sdl"]]
        rows.append(("idle processor time over %d s, %s" % (IDLE_SECONDS, label[name]),
                     spread(cpu, "%.2f") + " %", "minimal SDL2 " + spread(floor_cpu, "%.2f") +
                     " %", "—", "0.00 %", verdict(round(statistics.median(cpu), 2) == 0)))
        rows.append(("idle wake-ups per second, %s" % label[name], spread(wakeups, "%.1f"),
                     "minimal SDL2 " + spread(floor_wakeups, "%.1f"), "—", "≤ 1",
                     verdict(statistics.median(wakeups) <= 1)))

    print("Whole-program figures: median (range) over %d runs." % RUNS)
    print()
    print("| figure | measured | floor | ratio | target | met |")
    print("|---|---|---|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")


if __name__ == "__main__":
    main()
