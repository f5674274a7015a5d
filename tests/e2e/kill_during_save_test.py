"""The real editor, saving over and over while the level changes between saves, killed with
SIGKILL at random moments, many times over. After every kill NAME.RAW must be whole, 450
bytes, and one of the levels the editor was given to save (the one of the save in progress,
or the one before it), and NAME.LEV the export of that level or of the level saved before.
Each run loads what the last one left, so the files go through every kill in turn.

Run: kill_during_save_test.py TAVRO_BINARY [RUNS]
The seed of the random moments is printed; TAVRO_STRESS_SEED repeats a run."""

import os
import random
import re
import subprocess
import sys
import tempfile
import shutil
import time

from tavro_window import Editor, XServer, export_text, new_level_raw

ROUNDS = 25  # saves offered to one run of the editor
TEMPORARY = re.compile(r"^\.LEVEL1\.(RAW|LEV)\.[0-9a-f]{16}\.tmp$")


def snake(r):
    """The cell of round r (from 0): along row 1 to the right, row 2 back, and so on."""
    y, x = divmod(r, 20)
    return (x + 1 if y % 2 == 0 else 20 - x), y + 1


def move_after(r):
    x, y = snake(r)
    nx, ny = snake(r + 1)
    return "Down" if ny != y else ("Right" if nx > x else "Left")


class Run:
    """One start of the editor: the keys it is sent and the level after each of its saves."""

    def __init__(self, start, rng):
        self.states = [start]  # states[i]: NAME.RAW once i saves are done
        self.keys = ["l"]
        level = bytearray(start)
        for r in range(ROUNDS):
            x, y = snake(r)
            cell = (x - 1) * 22 + (y - 1)
            # Every round changes a cell no earlier round of this run touched, so no two
            # states of a run are alike.
            digit = rng.choice([d for d in range(10) if d != level[cell]])
            level[cell] = digit
            self.states.append(bytes(level))
            self.keys += [str(digit), "Return", "s", move_after(r)]


def main():
    binary = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    seed = int(os.environ.get("TAVRO_STRESS_SEED", time.time_ns() % 1_000_000))
    print("seed", seed, flush=True)
    rng = random.Random(seed)
    workdir = tempfile.mkdtemp(prefix="tavro-stress-")
    raw_path, lev_path = (os.path.join(workdir, "LEVEL1." + s) for s in ("RAW", "LEV"))
    start = new_level_raw()
    with open(raw_path, "wb") as f:
        f.write(start)
    lev = export_text(list(start[:440]), list(start[440:]))
    with open(lev_path, "wb") as f:
        f.write(lev)

    server = XServer()
    seen = {"before the first save": 0, "between saves": 0, "NAME.LEV one save behind": 0}
    sent = completed = 0
    temporaries = set()
    try:
        for n in range(runs):
            run = Run(start, rng)
            editor = Editor(binary, server, workdir=workdir)
            typing = None
            try:
                editor.start_reading()
                typing = subprocess.Popen(["xdotool", "key", "--delay", "12"] + run.keys,
                                          env=server.env)
                if rng.random() < 0.5:
                    # Any moment while the keys go in.
                    time.sleep(rng.uniform(0, len(run.keys) * 0.012))
                else:
                    # Right after NAME.RAW is replaced by a save, while NAME.LEV is written.
                    replaced, wanted = 0, rng.randint(1, ROUNDS)
                    inode = os.stat(raw_path).st_ino
                    deadline = time.monotonic() + len(run.keys) * 0.012 + 2
                    while replaced < wanted and time.monotonic() < deadline:
                        now = os.stat(raw_path).st_ino  # a rename leaves no gap
                        if now != inode:
                            replaced, inode = replaced + 1, now
                        else:
                            time.sleep(0.0002)
                editor.kill()
            finally:
                editor.cleanup()
                if typing is not None:
                    typing.kill()
                    typing.wait()
                    # Killed between a press and its release, xdotool leaves the key down in
                    # the server, and the next editor would take its next press for a repeat.
                    subprocess.run(["xdotool", "keyup"] + sorted(set(run.keys)), env=server.env,
                                   check=True)
            sent += run.keys.count("s")

            names = os.listdir(workdir)
            extra = [f for f in names if f not in ("LEVEL1.RAW", "LEVEL1.LEV")]
            assert all(TEMPORARY.match(f) for f in extra), (n, names)
            temporaries.update(extra)
            with open(raw_path, "rb") as f:
                raw = f.read()
            with open(lev_path, "rb") as f:
                new_lev = f.read()
            assert len(raw) == 450, (n, len(raw))
            assert raw in run.states, "run %d: NAME.RAW is no level that was being saved" % n
            i = run.states.index(raw)
            completed += i
            # NAME.LEV is written after NAME.RAW: it is the export of NAME.RAW's level, or
            # what it was before that save; with no save done, it is what it was.
            lev_now = export_text(list(raw[:440]), list(raw[440:]))
            if i <= 1:
                lev_before = lev
            else:
                lev_before = export_text(list(run.states[i - 1][:440]),
                                         list(run.states[i - 1][440:]))
            assert new_lev == lev_before or (i > 0 and new_lev == lev_now), \
                "run %d: NAME.LEV is neither the export of NAME.RAW nor what it was before" % n
            if i == 0:
                seen["before the first save"] += 1
            elif new_lev == lev_now:
                seen["between saves"] += 1
            else:
                seen["NAME.LEV one save behind"] += 1
            start, lev = raw, new_lev
    finally:
        server.close()
        shutil.rmtree(workdir, ignore_errors=True)
    print("%d kills survived (%s); S sent %d times, %d saves completed; "
          "%d temporary files left behind: %s" % (
              runs, ", ".join("%s: %d" % kv for kv in seen.items()), sent, completed,
              len(temporaries), sorted(temporaries)))


if __name__ == "__main__":
    main()
