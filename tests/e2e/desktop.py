"""The editor on real desktops: Debian's window managers on a private Xvfb server, what they
and taskbars read from the window's properties, and a Wayland compositor (weston, shown as
a window of the X server) with the editor as its client."""

import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

from tavro_window import CONVERT, Editor, parse_ppm, picture_of, wait_for

_x = ctypes.CDLL(ctypes.util.find_library("X11"))
_x.XOpenDisplay.restype = ctypes.c_void_p
_x.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x.XDefaultRootWindow.restype = ctypes.c_ulong
_x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x.XInternAtom.restype = ctypes.c_ulong
_x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x.XGetAtomName.restype = ctypes.c_void_p
_x.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x.XFree.argtypes = [ctypes.c_void_p]
_x.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
    ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_void_p)]
_x.XGetGeometry.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_uint),
    ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint)]
_x.XCreateSimpleWindow.restype = ctypes.c_ulong
_x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                   ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                   ctypes.c_ulong]
_x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                               ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
_x.XFlush.argtypes = [ctypes.c_void_p]
_x.XTranslateCoordinates.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]


class XDisplay:
    """A connection of the test's own to the X server, for reading windows' properties."""

    def __init__(self, name):
        self.display = _x.XOpenDisplay(name.encode())
        if not self.display:
            raise RuntimeError("cannot open display " + name)
        self.root = _x.XDefaultRootWindow(self.display)

    def close(self):
        if self.display:
            _x.XCloseDisplay(self.display)
            self.display = None

    def atom(self, name):
        return _x.XInternAtom(self.display, name.encode(), 0)

    def atom_name(self, atom):
        p = _x.XGetAtomName(self.display, atom)
        name = ctypes.cast(p, ctypes.c_char_p).value.decode()
        _x.XFree(p)
        return name

    def property(self, window, name):
        """(type name, raw bytes) for an 8-bit property, (type name, list of numbers) for a
        32-bit one, or None where the window has no such property."""
        actual_type, fmt = ctypes.c_ulong(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = _x.XGetWindowProperty(self.display, int(window), self.atom(name), 0, 1 << 24, 0,
                                       0, ctypes.byref(actual_type), ctypes.byref(fmt),
                                       ctypes.byref(count), ctypes.byref(after),
                                       ctypes.byref(data))
        if status != 0 or actual_type.value == 0:
            return None
        try:
            if fmt.value == 8:
                values = ctypes.string_at(data, count.value)
            elif fmt.value == 32:  # Xlib hands 32-bit items over as longs
                values = [v & 0xFFFFFFFF for v in
                          (ctypes.c_ulong * count.value).from_address(data.value)]
            else:
                values = list((ctypes.c_ushort * count.value).from_address(data.value))
        finally:
            _x.XFree(data)
        return self.atom_name(actual_type.value), values

    def geometry(self, window):
        """The window's own area in root coordinates: x, y, width, height."""
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        _x.XGetGeometry(self.display, int(window), ctypes.byref(root), ctypes.byref(x),
                        ctypes.byref(y), ctypes.byref(w), ctypes.byref(h), ctypes.byref(border),
                        ctypes.byref(depth))
        ax, ay, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        _x.XTranslateCoordinates(self.display, int(window), self.root, 0, 0, ctypes.byref(ax),
                                 ctypes.byref(ay), ctypes.byref(child))
        return ax.value, ay.value, w.value, h.value


def x_display(server):
    return XDisplay(server.display)


# --- Window managers ------------------------------------------------------------------------

WINDOW_MANAGERS = {
    "openbox": ["openbox", "--sm-disable"],
    "icewm": ["icewm"],
    "fluxbox": ["fluxbox"],
}


class WindowManager:
    """A window manager from Debian on the server, with a home of its own (its defaults)."""

    def __init__(self, server, name):
        self.home = tempfile.mkdtemp(prefix="tavro-wm-")
        env = dict(server.env, HOME=self.home, XDG_CONFIG_HOME=self.home + "/config")
        self.process = subprocess.Popen(WINDOW_MANAGERS[name], env=env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.display = x_display(server)
        try:
            wait_for(self._running, name + " to manage the screen")
            # Its panels take their room from the work area a moment after it starts.
            wait_for(self._work_area_settled, name + "'s work area", interval=0.3)
        except BaseException:
            self.close()
            raise

    def _running(self):
        if self.process.poll() is not None:
            raise AssertionError("the window manager ended: status %d" % self.process.returncode)
        check = self.display.property(self.display.root, "_NET_SUPPORTING_WM_CHECK")
        return check is not None and check[1] and \
            self.display.property(check[1][0], "_NET_SUPPORTING_WM_CHECK") is not None

    _last_area = None

    def _work_area_settled(self):
        area = self.work_area()
        settled = area is not None and area == self._last_area
        self._last_area = area
        return settled

    def work_area(self):
        """x, y, width, height of the first desktop's work area."""
        p = self.display.property(self.display.root, "_NET_WORKAREA")
        return tuple(p[1][:4]) if p else None

    def close(self):
        self.display.close()
        if self.process.poll() is None:
            self.process.terminate()
        try:
            self.process.wait(timeout=2)
        except subprocess.TimeoutExpired:  # fluxbox may take its time over a SIGTERM
            self.process.kill()
            self.process.wait(timeout=10)
        shutil.rmtree(self.home, ignore_errors=True)


class IdleWindowManager:
    """What a window manager that says it makes windows full-screen, then does nothing,
    looks like to a program: the properties that announce it, and no one acting on them."""

    def __init__(self, server):
        self.display = x_display(server)
        d = self.display
        check = _x.XCreateSimpleWindow(d.display, d.root, 0, 0, 1, 1, 0, 0, 0)
        window = (ctypes.c_long * 1)(check)
        for target in (d.root, check):
            _x.XChangeProperty(d.display, target, d.atom("_NET_SUPPORTING_WM_CHECK"),
                               d.atom("WINDOW"), 32, 0, window, 1)
        supported = (ctypes.c_long * 2)(d.atom("_NET_WM_STATE"),
                                         d.atom("_NET_WM_STATE_FULLSCREEN"))
        _x.XChangeProperty(d.display, d.root, d.atom("_NET_SUPPORTED"), d.atom("ATOM"), 32, 0,
                           supported, 2)
        _x.XFlush(d.display)

    def close(self):
        self.display.close()


def frame_extents(display, window):
    """left, right, top, bottom of the frame a window manager put around the window."""
    p = display.property(window, "_NET_FRAME_EXTENTS")
    return tuple(p[1]) if p else None


# --- Wayland ------------------------------------------------------------------------------------

# A plain background of one colour that no palette entry has, no panel, no animations: the
# client's window is then the only thing on the compositor's output but the pointer.
WESTON_INI = """[core]
idle-time=0
[shell]
background-color=0xff10e010
panel-position=none
animation=none
startup-animation=none
close-animation=none
focus-animation=none
locking=false
"""
WESTON_BACKGROUND = (0x10, 0xE0, 0x10)


class Weston:
    """A Wayland compositor running as a window of the X server, with a socket of its own."""

    def __init__(self, server, width=1024, height=768, scale=1, outputs=None):
        """width x height: the output's size for clients; its window on the X server is
        `scale` times as wide and tall. outputs: instead, several outputs side by side, each
        (width, height, scale), their windows laid out side by side on the X server too."""
        self.server = server
        self.dir = tempfile.mkdtemp(prefix="tavro-weston-")
        self.runtime = os.path.join(self.dir, "run")
        os.mkdir(self.runtime, 0o700)
        config = os.path.join(self.dir, "weston.ini")
        with open(config, "w") as f:
            f.write(WESTON_INI)
            for i, (w, h, s) in enumerate(outputs or []):
                f.write("[output]\nname=X%d\nmode=%dx%d\nscale=%d\n" % (i + 1, w, h, s))
        self.outputs = outputs
        self.socket = "tavro-" + os.path.basename(self.dir)
        self.log = open(os.path.join(self.dir, "weston.log"), "wb")
        size = ["--output-count=%d" % len(outputs)] if outputs else [
            "--width=%d" % width, "--height=%d" % height, "--scale=%d" % scale]
        self.process = subprocess.Popen(
            ["weston", "--config=" + config, "--backend=x11-backend.so", "--socket=" + self.socket]
            + size, env=dict(server.env, XDG_RUNTIME_DIR=self.runtime), stdin=subprocess.DEVNULL,
            stdout=self.log, stderr=self.log)
        try:
            wait_for(self._ready, "weston's socket and window")
            x = 0
            for i, window in enumerate(self.windows):
                subprocess.run(["xdotool", "windowmove", "--sync", window, str(x), "0"],
                               env=server.env, check=True)
                x += outputs[i][0] * outputs[i][2] if outputs else 0
            wait_for(self._background_shown, "weston's background")
        except BaseException:
            with open(os.path.join(self.dir, "weston.log"), "rb") as f:
                sys.stderr.write(f.read().decode(errors="replace"))
            self.close()
            raise
        self.point_at(0)

    def point_at(self, output):
        """The pointer to a corner of the output's window, and the keyboard's focus to it: a
        window opens on the output under the pointer, and away from where it opens. The keys go
        to its window even where an X client that had the focus before has ended since, leaving
        the focus on the root window."""
        self.window = self.windows[output]
        subprocess.run(["xdotool", "mousemove", "--window", self.window, "1", "1",
                        "windowfocus", "--sync", self.window], env=self.server.env, check=True)

    def drag(self, output, start, end):
        """Super and the left button held from `start` to `end`, both in the pixels of the
        output's window (`end` may lie outside it): weston moves the window under `start`.
        While the button is held, weston reads every motion as the output's own."""
        window_x = sum(w * s for w, _, s in self.outputs[:output])
        env = self.server.env
        run = lambda *args: subprocess.run(["xdotool"] + list(args), env=env, check=True)
        run("mousemove", "--sync", str(window_x + start[0]), str(start[1]))
        run("keydown", "super", "mousedown", "1")
        steps = 20
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i // steps
            y = start[1] + (end[1] - start[1]) * i // steps
            run("mousemove", str(max(0, window_x + x)), str(max(0, y)))
            time.sleep(0.03)  # each step a motion of its own, as a hand makes them
        run("mouseup", "1", "keyup", "super")

    def _ready(self):
        if self.process.poll() is not None:
            raise AssertionError("weston ended: status %d" % self.process.returncode)
        if not os.path.exists(os.path.join(self.runtime, self.socket)):
            return False
        tree = subprocess.run(["xwininfo", "-root", "-tree"], env=self.server.env,
                              capture_output=True, text=True).stdout
        found = {}
        for line in tree.splitlines():
            if '"Weston Compositor' in line:
                name = line.split('"')[1]
                found[name] = line.split()[0]
        if len(found) < len(self.outputs or [None]):
            return False
        # X1, X2, ... by name; one output's window is whatever weston calls it.
        self.windows = [found[n] for n in sorted(found)]
        self.window = self.windows[0]
        return True

    def _background_shown(self):
        return all(self._background_shown_on(i) for i in range(len(self.windows)))

    def _background_shown_on(self, output):
        # Most of it: the pointer may be anywhere.
        width, height, pixels = self.screenshot(output)
        bg = bytes(WESTON_BACKGROUND)
        return sum(pixels[i:i + 3] == bg for i in range(0, 3 * width * height, 3 * 97)) > \
            0.9 * width * height / 97

    def client_env(self):
        """A client's environment: Wayland only, no X display to fall back on. weston draws
        no title bars, and SDL's library for drawing its own has no plugin installed here
        (and says so on standard error): the window has none. Recovery copies and caches go
        to the X server's folders of the test's, never the user's."""
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.socket,
                   XDG_STATE_HOME=self.server.state_home, XDG_CACHE_HOME=self.server.cache_home,
                   SDL_VIDEODRIVER="wayland", SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR="0")
        env.pop("DISPLAY", None)
        return env

    def screenshot(self, output=None):
        """The picture of the output's window: by default, the one the pointer was put on."""
        window = self.window if output is None else self.windows[output]
        shot = subprocess.run(
            "xwd -id %s -silent | %s xwd:- -depth 8 ppm:-" % (window, CONVERT),
            shell=True, env=self.server.env, capture_output=True, check=True).stdout
        return parse_ppm(shot)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait(timeout=10)
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class BareCompositor:
    """weston with a backend and a shell of the test's choosing, for compositors a window
    cannot be shown on: the headless backend offers no seat, the fullscreen shell no windows
    of the desktop's kind. Only its socket is waited for."""

    def __init__(self, server, backend="headless-backend.so", shell=None):
        self.dir = tempfile.mkdtemp(prefix="tavro-weston-")
        self.runtime = os.path.join(self.dir, "run")
        os.mkdir(self.runtime, 0o700)
        self.socket = "tavro-" + os.path.basename(self.dir)
        self.log = open(os.path.join(self.dir, "weston.log"), "wb")
        args = ["weston", "--no-config", "--backend=" + backend, "--socket=" + self.socket]
        if shell:
            args.append("--shell=" + shell)
        self.process = subprocess.Popen(
            args, env=dict(server.env, XDG_RUNTIME_DIR=self.runtime), stdin=subprocess.DEVNULL,
            stdout=self.log, stderr=self.log)
        try:
            wait_for(self._ready, "weston's socket")
        except BaseException:
            self.close()
            raise

    def _ready(self):
        if self.process.poll() is not None:
            raise AssertionError("weston ended: status %d" % self.process.returncode)
        return os.path.exists(os.path.join(self.runtime, self.socket))

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait(timeout=10)
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def client_area(width, height, pixels, background=WESTON_BACKGROUND):
    """x, y, width, height of the one client window on the compositor's plain background:
    the rows and columns with more than 64 pixels of another colour (the pointer has fewer)."""
    bg = bytes(background)
    rows, cols = [], [0] * width
    for y in range(height):
        line = pixels[y * width * 3:(y + 1) * width * 3]
        other = [x for x in range(width) if line[3 * x:3 * x + 3] != bg]
        if len(other) > 64:
            rows.append(y)
        for x in other:
            cols[x] += 1
    xs = [x for x in range(width) if cols[x] > 64]
    if not rows or not xs:
        return None
    return xs[0], rows[0], xs[-1] - xs[0] + 1, rows[-1] - rows[0] + 1


class WaylandEditor(Editor):
    """One run of the editor as a Wayland client of `weston`. The keys are typed into
    weston's X window, which hands them to the client that has its keyboard focus."""

    def __init__(self, binary, server, weston, name="LEVEL1", workdir=None):
        self.server = server
        self.weston = weston
        self.dir = workdir or tempfile.mkdtemp(prefix="tavro-e2e-")
        self._own_dir = workdir is None
        self.process = subprocess.Popen(
            [binary, name], cwd=self.dir, env=weston.client_env(), stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.window = weston.window
        self.area = wait_for(self._find_client, "the editor's window on weston")

    def _find_client(self):
        if self.process.poll() is not None:
            raise AssertionError("the editor ended early: status %d, output %r %r" % (
                self.process.returncode, self.process.stdout.read(), self.process.stderr.read()))
        return client_area(*self.weston.screenshot())

    def find_area(self):
        """Where the client's window is now, for reading its picture from then on."""
        self.area = self._find_client()
        return self.area

    def title(self):
        raise NotImplementedError("a Wayland window's title is the compositor's to show")

    def frame(self):
        width, _, pixels = self.weston.screenshot()
        x0, y0, w, h = self.area
        crop = b"".join(pixels[((y0 + y) * width + x0) * 3:((y0 + y) * width + x0 + w) * 3]
                        for y in range(h))
        return picture_of(w, h, crop)
