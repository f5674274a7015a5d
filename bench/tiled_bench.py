#!/usr/bin/env python3
"""Times Tiled opening and saving a level through the Tavro extension beside the same map as
TMX, headless (QT_QPA_PLATFORM=offscreen), and prints a Markdown table.

Two ways: inside one Tiled (a benchmark script, loaded after the extension, reads and writes
the map through each format in batches, so that Tiled's start is not counted), and as whole
`tiled --export-map` commands, as a batch job runs them. The extension is installed with the
build's own `tavro-level install-tiled` into a configuration folder of the run's own.

Usage: bench/tiled_bench.py BUILD_DIR [--level examples/LEVEL1.RAW] [--runs 7] [--batch 40]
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

BENCH_JS = r"""
(function () {
  var p = new Process();
  var dir = p.getEnv("TAVRO_BENCH_DIR");
  if (!dir) return;
  var runs = parseInt(p.getEnv("TAVRO_BENCH_RUNS"));
  var batch = parseInt(p.getEnv("TAVRO_BENCH_BATCH"));
  var tavro = tiled.mapFormat("tavro"), tmx = tiled.mapFormat("tmx");
  var map = tmx.read(dir + "/L.tmx");
  var cases = {
    "open tavro": function () { tavro.read(dir + "/L.RAW"); },
    "open tmx": function () { tmx.read(dir + "/L.tmx"); },
    "save tavro": function () { var e = tavro.write(map, dir + "/OUT.RAW"); if (e) throw e; },
    "save tmx": function () { var e = tmx.write(map, dir + "/OUT.tmx"); if (e) throw e; },
  };
  var names = Object.keys(cases);
  for (var r = 0; r < runs; ++r) {
    for (var i = 0; i < names.length; ++i) {
      var start = Date.now();
      for (var k = 0; k < batch; ++k) cases[names[i]]();
      console.log("bench " + names[i] + " " + (Date.now() - start) / batch);
    }
  }
})();
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--level", default=os.path.join(os.path.dirname(__file__), "..",
                                                        "examples", "LEVEL1.RAW"))
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--batch", type=int, default=40)
    args = parser.parse_args()
    tool = os.path.abspath(os.path.join(args.build, "src", "tool", "tavro-level"))
    tiled = shutil.which("tiled")
    if tiled is None:
        sys.exit("tiled is not installed")
    with tempfile.TemporaryDirectory() as work:
        home = os.path.join(work, "home")
        os.makedirs(home, mode=0o700)
        # A desktop session's runtime folder is a tmpfs of the user's (/run/user/UID); so is
        # this one where /dev/shm is there.
        runtime = tempfile.mkdtemp(dir="/dev/shm" if os.path.isdir("/dev/shm") else work)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=home, XDG_CONFIG_HOME=home,
                   XDG_RUNTIME_DIR=runtime, PATH=os.path.dirname(tool) + ":/usr/bin:/bin")
        env.pop("TAVRO_LEVEL", None)
        subprocess.run([tool, "install-tiled"], env=env, check=True, stdout=subprocess.DEVNULL)
        levels = os.path.join(work, "levels")
        os.mkdir(levels)
        shutil.copy(args.level, os.path.join(levels, "L.RAW"))

        def tiled_run(*argv, extra=None):
            subprocess.run([tiled, *argv], env=dict(env, **(extra or {})), cwd=levels,
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        # The same map as TMX, as Tiled writes it.
        tiled_run("--export-map", "tmx", "L.RAW", "L.tmx")

        bench_dir = os.path.join(home, "tiled", "extensions", "zz-bench")  # after "tavro"
        os.makedirs(bench_dir)
        with open(os.path.join(bench_dir, "bench.js"), "w") as f:
            f.write(BENCH_JS)
        inside = {}
        out = subprocess.run([tiled, "--export-formats"], cwd=levels, capture_output=True,
                             text=True, check=True,
                             env=dict(env, TAVRO_BENCH_DIR=levels,
                                      TAVRO_BENCH_RUNS=str(args.runs),
                                      TAVRO_BENCH_BATCH=str(args.batch)))
        for line in out.stderr.splitlines():
            if line.startswith("qml: bench "):
                *name, ms = line[len("qml: bench "):].split(" ")
                inside.setdefault(" ".join(name), []).append(float(ms))
        shutil.rmtree(bench_dir)

        commands = {
            "open tavro": ["--export-map", "tmx", "L.RAW", "opened.tmx"],
            "open tmx": ["--export-map", "tmx", "L.tmx", "opened.tmx"],
            "save tavro": ["--export-map", "tavro", "L.tmx", "SAVED.RAW"],
            "save tmx": ["--export-map", "tmx", "L.tmx", "saved.tmx"],
        }
        whole = {name: [] for name in commands}
        order = [name for name in commands for _ in range(args.runs)]
        random.shuffle(order)
        for name in order:
            start = time.perf_counter()
            tiled_run(*commands[name])
            whole[name].append((time.perf_counter() - start) * 1000)

        shutil.rmtree(runtime)

    print(f"{subprocess.run([tiled, '--version'], capture_output=True, text=True, env=env).stdout.strip()}, "
          f"{os.path.basename(args.level)}, medians of {args.runs} runs (range)")
    print()
    print("| figure | through the extension | the same map as TMX | ratio | target | met |")
    print("|---|---|---|---|---|---|")
    for label, figures, unit in (("in one Tiled, per map", inside, "ms"),
                                 ("whole `tiled --export-map`", whole, "ms")):
        for action in ("open", "save"):
            ours, theirs = figures[action + " tavro"], figures[action + " tmx"]
            a, b = statistics.median(ours), statistics.median(theirs)
            ratio = a / b
            print(f"| {action}, {label} | {a:.2f} ({min(ours):.2f}–{max(ours):.2f}) {unit} "
                  f"| {b:.2f} ({min(theirs):.2f}–{max(theirs):.2f}) {unit} | {ratio:.2f} "
                  f"| ≤ 1.5 | {'met' if ratio <= 1.5 else 'not met'} |")


if __name__ == "__main__":
    main()
