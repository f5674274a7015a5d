"""Key to present under Wayland beside X11, in one run: the editor's own timer
(bench/key_latency.cpp) over the same designer's keys, typed into the editor on a private
Xvfb server and into the editor as a client of weston running on another one, the two taking
turns. Prints a Markdown table of the medians and the Wayland to X11 ratio.

Run: wayland_keys.py BUILD_DIR [BEFORE_LATENCY_BINARY] (another build's tavro_key_latency,
measured in the same turns). bench/run.sh builds first; this script does not."""

import os
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)
from tavro_window import XServer  # noqa: E402
from desktop import Weston  # noqa: E402
from measure import LATENCY_KEYS, key_to_screen  # noqa: E402

TURNS = 3  # of each binary on each display; the median of all their keys counts


def measure(binaries):
    """{(name, display): [microseconds of every key]}, X11 and Wayland in turn."""
    times = {}
    x11 = XServer()
    host = XServer()
    try:
        weston = Weston(host)
        try:
            for _ in range(TURNS):
                for name, binary in binaries:
                    times.setdefault((name, "X11"), []).extend(key_to_screen(x11, binary)[0])
                    times.setdefault((name, "Wayland"), []).extend(
                        key_to_screen(host, binary, weston=weston)[0])
        finally:
            weston.close()
    finally:
        host.close()
        x11.close()
    return times


def main():
    build = os.path.abspath(sys.argv[1])
    binaries = [("this build", os.path.join(build, "bench", "tavro_key_latency"))]
    if len(sys.argv) > 2:
        binaries.insert(0, ("before", os.path.abspath(sys.argv[2])))
    times = measure(binaries)
    print("| build | X11, median of %d keys | Wayland (weston), median | Wayland / X11 |" %
          (TURNS * LATENCY_KEYS))
    print("|---|---|---|---|")
    for name, _ in binaries:
        x11 = statistics.median(times[(name, "X11")]) / 1e3
        wayland = statistics.median(times[(name, "Wayland")]) / 1e3
        print("| %s | %.2f ms | %.2f ms | %.1f |" % (name, x11, wayland, wayland / x11))


if __name__ == "__main__":
    main()
