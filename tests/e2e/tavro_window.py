"""Drives the real editor in a real X window: a private Xvfb server, real key presses through
xdotool (XTEST), and the window's pixels read back and turned into palette indices."""

import ctypes
import ctypes.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data")
CONVERT = "/usr/bin/convert"

WIDTH, HEIGHT = 320, 200


def load_palette():
    """The mode 13h palette as 8-bit RGB triples, from the tests' reference copy."""
    colours = {}
    with open(os.path.join(DATA, "vga_mode13_palette.txt")) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            index, r, g, b = (int(v) for v in line.split())
            colours[index] = tuple((v * 255 + 31) // 63 for v in (r, g, b))
    return colours


PALETTE = load_palette()
# Several indices share a colour (0 and 16, the black tail); the lowest index stands for it.
INDEX_OF = {}
for _i in sorted(PALETTE, reverse=True):
    INDEX_OF[PALETTE[_i]] = _i


FAREWELL = b"Thanks for using Tavro . e-mail : tavro@example.org\n"
ERROR_LINE = re.compile(rb"^Runtime error (\d{3}) at [0-9A-F]{4}:[0-9A-F]{4}\.\n$")


def new_level_raw():
    return bytes([11] * 440 + [0] * 10)


def export_text(cells, starts):
    """The assembler source file of a level, written out independently of the program."""
    pellets = sum(1 for c in cells if c in (11, 16))
    header = [starts[0], starts[1], pellets] + list(starts[2:])
    out = " dc.b " + ",".join(str(v) for v in header)
    for y in range(22):
        out += "\r\n dc.b " + "".join("%d," % cells[x * 22 + y] for x in range(20))
    return out.encode()


def read_file(path, size=None):
    """The file's bytes; None while it is missing, or not yet `size` bytes long."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        return None
    return data if size is None or len(data) == size else None


class Timeout(AssertionError):
    pass


# What the run-time checkers of the sanitized build print; such a report ends the program.
SANITIZER_REPORT = re.compile(
    rb"ERROR: (Address|Leak)Sanitizer|runtime error:|UndefinedBehaviorSanitizer")


def check_no_sanitizer_report(err):
    if SANITIZER_REPORT.search(err):
        raise AssertionError("the editor's run-time checker reported:\n" +
                             err.decode(errors="replace"))


def wait_for(predicate, what, seconds=10.0, interval=0.02):
    deadline = time.monotonic() + seconds
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Timeout("timed out waiting for " + what)
        time.sleep(interval)


class XServer:
    """A private Xvfb server on a free display, with one screen of `size` pixels; or another
    server, `command` (Xephyr and its screens, say), shown as a window of the server `host`."""

    def __init__(self, size="1280x1024", command=None, host=None):
        # The editor's recovery copies and caches go to folders of the test's, never the user's;
        # so do the server's own (its GL driver's shader cache), which no earlier run has seen.
        self.state_home = tempfile.mkdtemp(prefix="tavro-e2e-state-")
        self.cache_home = tempfile.mkdtemp(prefix="tavro-e2e-cache-")
        private = dict(host.env if host else os.environ, XDG_STATE_HOME=self.state_home,
                       XDG_CACHE_HOME=self.cache_home)
        r, w = os.pipe()
        self.process = subprocess.Popen(
            (command or ["Xvfb", "-screen", "0", size + "x24"]) +
            ["-displayfd", str(w), "-nolisten", "tcp", "-noreset"],
            pass_fds=(w,), env=private, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.env = dict(private, DISPLAY=self.display)
        # Autorepeat would turn a slow test's key into many.
        subprocess.run(["xset", "r", "off"], env=self.env, check=False)

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        shutil.rmtree(self.state_home, ignore_errors=True)
        shutil.rmtree(self.cache_home, ignore_errors=True)


class Editor:
    """One run of the editor on NAME in a temporary directory of its own."""

    def __init__(self, binary, server, name="LEVEL1", workdir=None, args=None, stdout="pipe",
                 env=None, user=None):
        """stdout: "pipe" (read by finish), "closed" (no descriptor 1), "full" (/dev/full) or
        "dead pipe" (a pipe whose reading end is closed before the editor starts). env: more
        variables for the editor. user: (uid, gid) to run it as."""
        self.server = server
        self.dir = workdir or tempfile.mkdtemp(prefix="tavro-e2e-")
        self._own_dir = workdir is None
        out, close_after, preexec = subprocess.PIPE, None, None
        if stdout == "closed":
            out, preexec = subprocess.DEVNULL, lambda: os.close(1)
        elif stdout == "full":
            out = close_after = os.open("/dev/full", os.O_WRONLY)
        elif stdout == "dead pipe":
            reader, out = os.pipe()
            os.close(reader)
            close_after = out
        if user is not None:
            redirect = preexec

            def preexec():
                if redirect:
                    redirect()
                os.setgroups([])
                os.setgid(user[1])
                os.setuid(user[0])
        # SIGPIPE goes back to its default in the child, as a shell starts a program.
        self.process = subprocess.Popen(
            [binary] + (args if args is not None else [name]), cwd=self.dir,
            env=dict(server.env, **(env or {})), stdin=subprocess.DEVNULL, stdout=out,
            stderr=subprocess.PIPE, preexec_fn=preexec)
        if close_after is not None:
            os.close(close_after)
        self.window = wait_for(self._find_window, "the editor's window")

    def _find_window(self):
        if self.process.poll() is not None:
            raise AssertionError("the editor ended early: status %d, output %r %r" % (
                self.process.returncode, self.process.stdout and self.process.stdout.read(),
                self.process.stderr.read()))
        # By the process, not the title: a level's name may hold anything.
        found = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
            env=self.server.env, capture_output=True, text=True)
        ids = found.stdout.split()
        return ids[0] if ids else None

    def path(self, filename):
        return os.path.join(self.dir, filename)

    def title(self):
        return subprocess.run(["xdotool", "getwindowname", self.window], env=self.server.env,
                              capture_output=True, text=True).stdout.strip()

    def keys(self, *names):
        """Real key presses, 12 ms apart (faster, SDL merges a release and press into a repeat)."""
        subprocess.run(["xdotool", "key", "--delay", "12"] + list(names), env=self.server.env,
                       check=True)

    def keys_holding(self, held, *names):
        """Real key presses with the key `held` pressed before the first and let go after the
        last."""
        subprocess.run(["xdotool", "keydown", held, "key", "--delay", "12"] + list(names) +
                       ["keyup", held], env=self.server.env, check=True)

    def frame(self):
        """The picture in the window as 200 rows of 320 palette indices (None where a pixel
        is no palette colour), sampled at the centre of each original pixel."""
        shot = subprocess.run(
            "xwd -id %s -silent | %s xwd:- -depth 8 ppm:-" % (self.window, CONVERT),
            shell=True, env=self.server.env, capture_output=True, check=True).stdout
        width, height, pixels = parse_ppm(shot)
        return picture_of(width, height, pixels)

    def wait_frame(self, predicate, what, seconds=10.0):
        return wait_for(lambda: (lambda f: f if predicate(f) else None)(self.frame()), what,
                        seconds, interval=0.05)

    def start_reading(self):
        """Presses a key that is no command until the first frame shows: only then is the
        program known to read keys (the window maps before it has its focus)."""
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            self.keys("space")
            try:
                return self.wait_frame(lambda f: any(any(v != 0 for v in row) for row in f),
                                       "the first frame", seconds=0.5)
            except Timeout:
                continue
        raise Timeout("the editor never drew a frame")

    def close_button(self):
        """What a window manager sends when the user clicks the close button."""
        send_delete_window(self.server.display, int(self.window))

    def finish(self, timeout=10):
        out, err = self.process.communicate(timeout=timeout)
        check_no_sanitizer_report(err)
        return self.process.returncode, out, err

    def kill(self):
        """SIGKILL; the editor must still have been running."""
        if self.process.poll() is not None:
            _, err = self.process.communicate()
            check_no_sanitizer_report(err)
            raise AssertionError("the editor had ended by itself: status %d" %
                                 self.process.returncode)
        self.process.kill()
        _, err = self.process.communicate()
        check_no_sanitizer_report(err)

    def cleanup(self):
        if self.process.poll() is None:
            self.process.kill()
        err = b""
        if not self.process.stderr.closed:  # nothing has read what it wrote yet
            _, err = self.process.communicate()
        if self._own_dir:
            shutil.rmtree(self.dir, ignore_errors=True)
        check_no_sanitizer_report(err)


def picture_of(width, height, pixels):
    """The 320 x 200 palette indices shown in a window of width x height RGB pixels."""
    # The picture keeps 4:3 and is centred, letterboxed in black.
    scale = min(width / 320.0, height / 240.0)
    pic_w, pic_h = 320 * scale, 240 * scale
    left, top = (width - pic_w) / 2, (height - pic_h) / 2
    rows = []
    for y in range(HEIGHT):
        wy = int(top + (y + 0.5) * pic_h / HEIGHT)
        row = []
        for x in range(WIDTH):
            wx = int(left + (x + 0.5) * pic_w / WIDTH)
            o = (wy * width + wx) * 3
            row.append(INDEX_OF.get(tuple(pixels[o:o + 3])))
        rows.append(row)
    return rows


def parse_ppm(data):
    fields = []
    i = 0
    while len(fields) < 4:
        while data[i:i + 1].isspace():
            i += 1
        if data[i:i + 1] == b"#":
            while data[i:i + 1] != b"\n":
                i += 1
            continue
        j = i
        while not data[j:j + 1].isspace():
            j += 1
        fields.append(data[i:j])
        i = j
    assert fields[0] == b"P6", fields[0]
    return int(fields[1]), int(fields[2]), data[i + 1:]


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def send_delete_window(display_name, window):
    """The WM_PROTOCOLS / WM_DELETE_WINDOW client message of a close button."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError("cannot open display " + display_name)
    event = _XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def cell_pixel(frame, x, y, dx, dy):
    """The palette index of pixel (dx, dy) of grid cell (x, y)."""
    return frame[8 * y + dy][8 * x + dx]


class EditorTestCase(unittest.TestCase):
    """Tests of the real editor: each test has an X server of its own, and every editor it
    starts is ended and checked for a sanitizer report after it."""

    binary = None  # the editor under test, set by main()

    def setUp(self):
        self.server = XServer()
        self.editors = []

    def tearDown(self):
        self.end_editors()
        self.server.close()

    def end_editors(self):
        for editor in self.editors:
            editor.cleanup()
        self.editors = []

    def assert_new_level_cells(self, frame):
        """Every cell but the cursor's (1, 1) shows a new level's dot and nothing else."""
        for x in range(1, 21):
            for y in range(1, 23):
                if (x, y) != (1, 1):
                    self.assertEqual(cell_pixel(frame, x, y, 4, 4), 25, (x, y))
                    self.assertEqual(cell_pixel(frame, x, y, 3, 3), 0, (x, y))

    def folder_holding(self, level):
        """A work folder of this test's whose LEVEL1.RAW holds `level`."""
        workdir = tempfile.mkdtemp(prefix="tavro-e2e-")
        self.addCleanup(shutil.rmtree, workdir, True)
        with open(os.path.join(workdir, "LEVEL1.RAW"), "wb") as f:
            f.write(level)
        return workdir

    def assert_level_untouched(self, workdir, level, before):
        """LEVEL1.RAW, alone in its folder, is the file `before` was taken of, unwritten."""
        self.assertEqual(os.listdir(workdir), ["LEVEL1.RAW"])
        after = os.stat(os.path.join(workdir, "LEVEL1.RAW"))
        self.assertEqual((after.st_mtime_ns, after.st_ino), (before.st_mtime_ns, before.st_ino))
        self.assertEqual(read_file(os.path.join(workdir, "LEVEL1.RAW")), level)

    def start(self, **kwargs):
        editor = Editor(EditorTestCase.binary, self.server, **kwargs)
        self.editors.append(editor)
        return editor


def main():
    """Runs the calling script's tests. Usage: SCRIPT TAVRO_BINARY [TestCase.test_name ...]"""
    EditorTestCase.binary = os.path.abspath(sys.argv[1])
    unittest.main(module="__main__", argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
