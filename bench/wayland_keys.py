"""Key to present under Wayland beside X11, in one run: the editor's own timer
(bench/key_latency.cpp) over the same designer's keys, typed into the editor on a private
Xvfb server and into the editor as a client of weston running on another one, the two taking
turns. Prints a Markdown table of the medians and the Wayland to X11 ratio, then one of the
editor's resident memory on each display after the same keys (VmRSS and VmHWM from
/proc/PID/status, Pss from smaps_rollup, and the share of the mappings of the graphics
library's stack: Mesa's driver and LLVM, and what they load).

Run: wayland_keys.py BUILD_DIR [BEFORE_LATENCY_BINARY] (another build's tavro_key_latency,
measured in the same turns). bench/run.sh builds first; this script does not."""

import contextlib
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)
from tavro_window import XServer  # noqa: E402
from desktop import Weston  # noqa: E402
from tavro_window import Editor  # noqa: E402
from desktop import WaylandEditor  # noqa: E402
from measure import designer_keys, key_to_screen  # noqa: E402

TURNS = 3  # of each binary on each display; the median of all their keys counts
# The mappings of the graphics library SDL loads for a Wayland window, and of what it loads.
GRAPHICS_STACK = ("libLLVM", "/dri/", "libEGL", "libGL", "libgbm", "libglapi", "libdrm",
                  "libz3", "libicu", "libxml2", "libedit", "libsensors", "libelf", "libwayland-egl")


@contextlib.contextmanager
def displays():
    """An X server of its own, and a weston in a window of a second one: (x11, host, weston),
    all ended afterwards."""
    x11 = XServer()
    host = XServer()
    try:
        weston = Weston(host)
        try:
            yield x11, host, weston
        finally:
            weston.close()
    finally:
        host.close()
        x11.close()


def measure(binaries):
    """{(name, display, kind of key): [microseconds of each key]}, X11 and Wayland in
    turn."""
    times = {}
    with displays() as (x11, host, weston):
        for _ in range(TURNS):
            for name, binary in binaries:
                for display, server, compositor in (("X11", x11, None),
                                                    ("Wayland", host, weston)):
                    # All the keys, those of one character, those of two.
                    for kind, values in zip(("all", "one", "two"), key_to_screen(
                            server, binary, weston=compositor)):
                        times.setdefault((name, display, kind), []).extend(values)
    return times


def kilobytes(path, fields):
    found = {}
    with open(path) as f:
        for line in f:
            name, _, value = line.partition(":")
            if name in fields:
                found[name] = int(value.split()[0])
    return found


def graphics_rss(pid):
    """Resident kB of the mappings of the graphics library's stack."""
    total, name = 0, ""
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            fields = line.split()
            if "-" in fields[0] and not fields[0].endswith(":"):
                name = fields[5] if len(fields) > 5 else ""
            elif fields[0] == "Rss:" and any(part in name for part in GRAPHICS_STACK):
                total += int(fields[1])
    return total


def memory_of(server, binary, weston=None):
    """The editor's memory in kB after the designer's keys: VmRSS, VmHWM, Pss and the graphics
    library's share of VmRSS."""
    editor = WaylandEditor(binary, server, weston) if weston else Editor(binary, server)
    try:
        editor.start_reading()
        editor.keys(*designer_keys(200))
        time.sleep(1)  # the keys take milliseconds; the editor is idle long before this
        pid = editor.process.pid
        seen = kilobytes("/proc/%d/status" % pid, ("VmRSS", "VmHWM"))
        seen.update(kilobytes("/proc/%d/smaps_rollup" % pid, ("Pss",)))
        seen["graphics"] = graphics_rss(pid)
        editor.keys("q")
        status = editor.finish(timeout=60)[0]
    finally:
        editor.cleanup()
    if status != 0:
        raise RuntimeError("the measured editor ended with status %d" % status)
    return seen


def memory(editors):
    """{(name, display): [figures of each turn]}, each editor on X11 and Wayland in turn."""
    seen = {}
    with displays() as (x11, host, weston):
        for _ in range(TURNS):
            for name, binary in editors:
                seen.setdefault((name, "X11"), []).append(memory_of(x11, binary))
                seen.setdefault((name, "Wayland"), []).append(
                    memory_of(host, binary, weston=weston))
    return seen


def print_memory(seen, names):
    def mb(name, display, field):
        return statistics.median(turn[field] for turn in seen[(name, display)]) / 1024

    print()
    print("| build | display | VmRSS, median of %d | VmHWM | Pss | graphics library's share of "
          "VmRSS |" % TURNS)
    print("|---|---|---|---|---|---|")
    for name in names:
        for display in ("X11", "Wayland"):
            print("| %s | %s | %.1f MB | %.1f MB | %.1f MB | %.1f MB |" % (
                name, display, mb(name, display, "VmRSS"), mb(name, display, "VmHWM"),
                mb(name, display, "Pss"), mb(name, display, "graphics")))
    for name in names:
        wayland, x11 = mb(name, "Wayland", "VmRSS"), mb(name, "X11", "VmRSS")
        print()
        print("%s: Wayland / X11, VmRSS %.2f; without the graphics library's share %.2f" % (
            name, wayland / x11, (wayland - mb(name, "Wayland", "graphics")) / x11))


def main():
    build = os.path.abspath(sys.argv[1])
    binaries = [("this build", os.path.join(build, "bench", "tavro_key_latency"))]
    if len(sys.argv) > 2:
        binaries.insert(0, ("before", os.path.abspath(sys.argv[2])))
    times = measure(binaries)
    print("| build, keys (how many) | X11, median | Wayland (weston), median | Wayland / X11 |")
    print("|---|---|---|---|")
    for name, _ in binaries:
        for kind, what in (("all", ""), ("one", ", keys of one character"),
                           ("two", ", keys of two characters: arrows, F1..F5")):
            x11 = statistics.median(times[(name, "X11", kind)]) / 1e3
            wayland = statistics.median(times[(name, "Wayland", kind)]) / 1e3
            print("| %s%s (%d) | %.2f ms | %.2f ms | %.1f |" % (
                name, what, len(times[(name, "X11", kind)]), x11, wayland, wayland / x11))
    # The editors themselves, beside each timed one: BUILD/bench/tavro_key_latency is
    # BUILD/src/tavro with its timer.
    editors = [(name, os.path.join(os.path.dirname(os.path.dirname(binary)), "src", "tavro"))
               for name, binary in binaries]
    print_memory(memory(editors), [name for name, _ in editors])


if __name__ == "__main__":
    main()
