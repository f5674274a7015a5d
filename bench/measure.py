"""Measures Tavro and prints one Markdown table: the benchmarks of the core beside the floors
they ran with, then the whole program in a real window under Xvfb (start-up and memory beside
Tiled's on the same X server, key to screen, idle processor time).

Run: measure.py BUILD_DIR (bench/run.sh builds first and passes it)."""

import ctypes
import ctypes.util
import json
import os
import random
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from desktop import Weston, WaylandEditor  # noqa: E402
from tavro_window import Editor, XServer  # noqa: E402
import check_bench  # noqa: E402

STARTS = 5          # start-ups of each program, after one that is not counted
LATENCY_KEYS = 1000
IDLE_SECONDS = 10
REPETITIONS = 10    # of each benchmark, in random order; the fastest counts, as the least
                    # disturbed by whatever else the machine runs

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


# --- X server helpers -------------------------------------------------------------------------

class _XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong),
                ("window", ctypes.c_ulong), ("override_redirect", ctypes.c_int)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", _XMapEvent), ("pad", ctypes.c_long * 24)]


class MapWatch:
    """Tells when a top-level window is mapped on the server: MapNotify on the root window."""

    MAP_NOTIFY = 19
    SUBSTRUCTURE_NOTIFY_MASK = 1 << 19

    def __init__(self, display_name):
        x = ctypes.CDLL(ctypes.util.find_library("X11"))
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x = x
        self.display = x.XOpenDisplay(display_name.encode())
        if not self.display:
            raise RuntimeError("cannot open display " + display_name)
        x.XSelectInput(self.display, x.XDefaultRootWindow(self.display),
                       self.SUBSTRUCTURE_NOTIFY_MASK)
        x.XSync(self.display, 0)
        self.fd = x.XConnectionNumber(self.display)

    def drain(self):
        event = _XEvent()
        while self.x.XPending(self.display):
            self.x.XNextEvent(self.display, ctypes.byref(event))

    def wait_for_map(self, timeout=30.0):
        """The time at which the next ordinary top-level window is mapped."""
        deadline = time.monotonic() + timeout
        event = _XEvent()
        while True:
            while self.x.XPending(self.display):
                self.x.XNextEvent(self.display, ctypes.byref(event))
                if event.type == self.MAP_NOTIFY and not event.xmap.override_redirect:
                    return time.monotonic()
            left = deadline - time.monotonic()
            if left <= 0:
                raise RuntimeError("no window was mapped")
            select.select([self.fd], [], [], left)

    def close(self):
        self.x.XCloseDisplay(self.display)


def resident_kb(pid):
    for line in open("/proc/%d/status" % pid):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    raise RuntimeError("no VmRSS for %d" % pid)


def cpu_ticks(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime, every thread


def small_map(path):
    """A map the size of a level: 20 x 22 tiles of 8 x 8, one empty layer."""
    rows = ",\n".join([",".join(["0"] * 20)] * 22)
    with open(path, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<map version="1.8" orientation="orthogonal" renderorder="right-down" '
                'width="20" height="22" tilewidth="8" tileheight="8" infinite="0" '
                'nextlayerid="2" nextobjectid="1">\n'
                ' <layer id="1" name="Level" width="20" height="22">\n'
                '  <data encoding="csv">\n' + rows + '\n</data>\n </layer>\n</map>\n')


# --- Whole-program figures ----------------------------------------------------------------------

def tiled_env(server, home):
    """Tiled with a home of its own, kept from one start to the next as a user's would be."""
    os.makedirs(home + "/run", mode=0o700, exist_ok=True)
    return dict(server.env, HOME=home, XDG_CONFIG_HOME=home + "/config",
                XDG_CACHE_HOME=home + "/cache", XDG_DATA_HOME=home + "/data",
                XDG_RUNTIME_DIR=home + "/run")


def start_ups(server, tavro, home):
    """Median seconds from exec to mapped window of the editor and of Tiled opening a small
    map, taking turns on the same server, each after one start that is not counted."""
    env = tiled_env(server, home)
    level_dir = os.path.join(home, "level")
    os.makedirs(level_dir, exist_ok=True)
    watch = MapWatch(server.display)
    times = {"tavro": [], "tiled": []}
    try:
        for run in range(STARTS + 1):
            for name in ("tavro", "tiled"):
                argv = [tavro, "LEVEL1"] if name == "tavro" else ["tiled", home + "/level.tmx"]
                watch.drain()
                started = time.monotonic()
                process = subprocess.Popen(argv, cwd=level_dir, env=env, stdin=subprocess.DEVNULL,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                try:
                    mapped = watch.wait_for_map()
                finally:
                    process.kill()
                    process.wait()
                if run > 0:
                    times[name].append(mapped - started)
    finally:
        watch.close()
    return {k: statistics.median(v) for k, v in times.items()}


def resident_memory(server, tavro, home):
    """Resident kB of an editing session (the first frame and a few dozen edits after it) and
    of Tiled with the small map open, two seconds after its window came."""
    editor = Editor(tavro, server)
    try:
        editor.start_reading()
        editor.keys(*(["Right", "Return", "Down", "Return", "3", "Return", "F1", "n"] * 5))
        time.sleep(1)
        memory = {"tavro": resident_kb(editor.process.pid)}
    finally:
        editor.cleanup()
    watch = MapWatch(server.display)
    process = subprocess.Popen(["tiled", home + "/level.tmx"], env=tiled_env(server, home),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        watch.wait_for_map()
        time.sleep(2)
        memory["tiled"] = resident_kb(process.pid)
    finally:
        process.kill()
        process.wait()
        watch.close()
    return memory


def idle_cpu(server, tavro):
    """Percent of one core the editor uses over IDLE_SECONDS with no key, after its first
    frame."""
    editor = Editor(tavro, server)
    try:
        editor.start_reading()
        time.sleep(1)
        before = cpu_ticks(editor.process.pid)
        t0 = time.monotonic()
        time.sleep(IDLE_SECONDS)
        after = cpu_ticks(editor.process.pid)
        elapsed = time.monotonic() - t0
    finally:
        editor.cleanup()
    return 100.0 * (after - before) / os.sysconf("SC_CLK_TCK") / elapsed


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


def verdict(ok):
    return "yes" if ok else "**no**"


def main():
    build = os.path.abspath(sys.argv[1])
    tavro = os.path.join(build, "src", "tavro")
    latency_binary = os.path.join(build, "bench", "tavro_key_latency")
    bench = run_benchmarks(os.path.join(build, "bench", "tavro_bench"))
    check = check_bench.measure(os.path.join(build, "src", "tool", "tavro-level"))

    server = XServer()
    home = tempfile.mkdtemp(prefix="tavro-bench-")
    try:
        small_map(os.path.join(home, "level.tmx"))
        starts = start_ups(server, tavro, home)
        memory = resident_memory(server, tavro, home)
        idle = idle_cpu(server, tavro)
        latency, one, two = key_to_screen(server, latency_binary)
        # The copy's share of key to screen, against the run to run noise: runs with the copy
        # off and on, taken in turn.
        medians = {True: [statistics.median(latency)], False: []}
        for recovery in (False, True, False):
            medians[recovery].append(statistics.median(
                key_to_screen(server, latency_binary, recovery)[0]))
    finally:
        server.close()
        shutil.rmtree(home, ignore_errors=True)
    # The same keys under a Wayland compositor, itself a window of another private server.
    server = XServer()
    try:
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
    ratio = round(check["check"] / check["cat"], 2)
    rows.append(("tavro-level check, %s level files in one call" % "{:,}".format(
                     check_bench.FILES), "%.0f ms" % (check["check"] * 1e3),
                 "cat of the same files to /dev/null %.0f ms" % (check["cat"] * 1e3),
                 "%.2f" % ratio, "≤ 2 × cat", verdict(ratio <= 2)))
    sooner = round(starts["tiled"] / starts["tavro"], 1)
    rows.append(("start-up, exec to mapped window (median of %d)" % STARTS,
                 "%.0f ms" % (starts["tavro"] * 1e3), "Tiled %.0f ms" % (starts["tiled"] * 1e3),
                 "%.1f times sooner" % sooner, "≥ 4 times sooner", verdict(sooner >= 4)))
    median = round(statistics.median(latency) / 1e3, 2)
    rows.append(("key to screen, median of %d keys" % len(latency), "%.2f ms" % median,
                 "target 2 ms", "%.2f" % (median / 2), "< 2 ms", verdict(median < 2)))
    rows.append(("… keys of one character (%d)" % len(one),
                 "%.2f ms" % (statistics.median(one) / 1e3), "one frame", "", "", ""))
    rows.append(("… keys of two characters: arrows, F1..F5 (%d)" % len(two),
                 "%.2f ms" % (statistics.median(two) / 1e3), "two frames", "", "", ""))
    rows.append(("key to screen under Wayland (weston), median of %d keys" % len(wayland),
                 "%.2f ms" % (statistics.median(wayland) / 1e3), "X11 %.2f ms" % median, "", "",
                 ""))
    rows.append(("… keys of one character (%d)" % len(wayland_one),
                 "%.2f ms" % (statistics.median(wayland_one) / 1e3), "one frame", "", "", ""))
    rows.append(("… keys of two characters: arrows, F1..F5 (%d)" % len(wayland_two),
                 "%.2f ms" % (statistics.median(wayland_two) / 1e3), "two frames", "", "", ""))
    runs = lambda recovery: ", ".join("%.2f" % (m / 1e3) for m in medians[recovery])
    on, off = statistics.mean(medians[True]), statistics.mean(medians[False])
    noise = max(max(medians[r]) - min(medians[r]) for r in (True, False))
    rows.append(("key to screen with the recovery copy on, off (medians of %d runs each)" %
                 len(medians[True]), "on %s ms; off %s ms" % (runs(True), runs(False)),
                 "run-to-run spread %.2f ms" % (noise / 1e3), "%.2f" % (on / off),
                 "on − off ≤ the spread", verdict(on - off <= noise)))
    idle = round(idle, 2)
    rows.append(("idle processor time over %d s" % IDLE_SECONDS, "%.2f %% of one core" % idle,
                 "target 1 %", "%.2f" % (idle / 1), "< 1 %", verdict(idle < 1)))
    share = round(memory["tiled"] / memory["tavro"], 1)
    rows.append(("resident memory, editing session", "%.1f MB" % (memory["tavro"] / 1024),
                 "Tiled %.1f MB" % (memory["tiled"] / 1024), "1/%.1f of Tiled's" % share,
                 "≤ 1/6 of Tiled's", verdict(share >= 6)))

    print("| figure | measured | floor or reference | ratio | target | met |")
    print("|---|---|---|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")


if __name__ == "__main__":
    main()
