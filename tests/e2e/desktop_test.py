"""The editor as a citizen of real X desktops: its window and frame fit the work area of
Debian's window managers at several screen sizes, its icon, its titles as every reader reads
them, and F11 with and without a window manager, on one monitor and on several.

Run: desktop_test.py TAVRO_BINARY [TestCase.test_name ...], with TAVRO_ICON_DIR naming the
built icon theme's folder (build/src/pixels/icons)."""

import os
import signal
import subprocess

import tavro_window
from desktop import WINDOW_MANAGERS, IdleWindowManager, WindowManager, frame_extents, x_display
from tavro_window import CONVERT, FAREWELL, PALETTE, Editor, EditorTestCase, XServer, wait_for

ICON_DIR = os.environ.get("TAVRO_ICON_DIR")
SCREENS = ("1280x1024", "1366x768", "2560x1440")

# Two monitors side by side: one Xvfb screen split in two by RandR, and two screens of Xephyr
# joined by Xinerama (Xvfb lays its Xinerama screens over each other).
LAYOUTS = {
    "split": ("3840x1080", ((0, 0, 1920, 1080), (1920, 0, 1920, 1080))),
    "xinerama": ("1920x540", ((0, 0, 960, 540), (960, 0, 960, 540))),
}
# The editor gives up waiting for a window manager's full screen after half a second.
FALLBACK_LINE = (b"tavro: the window manager did not make the window full-screen within 500 ms; "
                 b"it covers the monitor itself\n")


def marker_shape(frame):
    """The set pixels of the start-marker sprite, as the editor draws it on cell 1,1 of a new
    level (ghost d's marker, index 75, drawn last over the other four)."""
    return [[frame[8 + dy][8 + dx] == 75 for dx in range(8)] for dy in range(8)]


def argb(index):
    r, g, b = PALETTE[index]
    return 0xFF000000 | r << 16 | g << 8 | b


class DesktopTest(EditorTestCase):
    # Each test makes the servers it needs: screens of several sizes, window managers.
    def setUp(self):
        self.closers = []

    def tearDown(self):
        while self.closers:
            self.closers.pop()()

    def server(self, size="1280x1024", wm=None, layout=None):
        """A server of one screen of `size`, or of the two monitors of LAYOUTS[layout]."""
        if layout == "xinerama":
            host = XServer("2000x700")
            self.closers.append(host.close)
            server = XServer(command=["Xephyr", "+xinerama", "-screen", "960x540+0+0",
                                      "-screen", "960x540+960+0"], host=host)
        else:
            server = XServer(LAYOUTS[layout][0] if layout else size)
        self.closers.append(server.close)
        if layout == "split":
            for name, (x, y, w, h), output in zip("LR", LAYOUTS[layout][1], ("screen", "none")):
                subprocess.run(["xrandr", "--setmonitor", name,
                                "%d/500x%d/300+%d+%d" % (w, h, x, y), output],
                               env=server.env, stdout=subprocess.DEVNULL, check=True)
        if wm:
            manager = WindowManager(server, wm)
            self.closers.append(manager.close)
            return server, manager
        return server, None

    def start(self, server, **kwargs):
        editor = Editor(EditorTestCase.binary, server, **kwargs)
        self.closers.append(editor.cleanup)
        display = x_display(server)
        self.closers.append(display.close)
        return editor, display

    def quit(self, editor):
        editor.keys("q")
        self.assertEqual(editor.finish(), (0, FAREWELL, b""))

    def check_fit(self, wm):
        for size in SCREENS:
            with self.subTest(size=size):
                try:
                    self.check_fit_on(wm, size)
                finally:  # each screen size is a server of its own
                    self.tearDown()
                    self.setUp()

    def check_fit_on(self, wm, size):
        server, manager = self.server(size, wm)
        editor, display = self.start(server)
        editor.start_reading()
        # The editor fits the window before it reads its first key, but the window manager's
        # answer to its resize reaches the server when the window manager gets to it: on a
        # loaded machine, after the first frame may have been shown at the size before.
        # The picture is read once the window is framed and its size has held over a whole
        # read of the picture drawn at that size.
        def settled():
            extents = frame_extents(display, editor.window)
            geometry = display.geometry(editor.window)
            frame = editor.frame()
            if extents and display.geometry(editor.window) == geometry and frame[12][20] == 25:
                return extents, geometry  # a dot: the picture fills the window
            return None
        (left, right, top, bottom), (x, y, w, h) = wait_for(settled, "the framed window")
        ax, ay, aw, ah = manager.work_area()
        self.assertGreater(left + right + top + bottom, 0, "no frame to fit")
        fx, fy, fw, fh = x - left, y - top, w + left + right, h + top + bottom
        # The frame inside the work area, centred in it.
        self.assertTrue(ax <= fx and fx + fw <= ax + aw, (fx, fw, ax, aw))
        self.assertTrue(ay <= fy and fy + fh <= ay + ah, (fy, fh, ay, ah))
        self.assertLessEqual(abs(2 * (fx - ax) + fw - aw), 1, (fx, fw, ax, aw))
        self.assertLessEqual(abs(2 * (fy - ay) + fh - ah), 1, (fy, fh, ay, ah))
        # A whole multiple of 320 x 240, the largest whose frame fits.
        self.assertEqual((w % 320, h * 4), (0, w * 3))
        self.assertTrue(fw + 320 > aw or fh + 240 > ah, (w, h, aw, ah))
        self.quit(editor)

    def test_on_a_tiny_screen_the_frame_still_fits_at_four_by_three(self):
        for wm in WINDOW_MANAGERS:
            with self.subTest(wm=wm):
                try:
                    server, manager = self.server("320x240", wm)
                    editor, display = self.start(server)
                    editor.start_reading()
                    ax, ay, aw, ah = manager.work_area()
                    x, y, w, h = display.geometry(editor.window)
                    left, right, top, bottom = frame_extents(display, editor.window)
                    fx, fy = x - left, y - top
                    fw, fh = w + left + right, h + top + bottom
                    self.assertTrue(ax <= fx and fx + fw <= ax + aw, (fx, fw, ax, aw))
                    self.assertTrue(ay <= fy and fy + fh <= ay + ah, (fy, fh, ay, ah))
                    self.assertEqual(w * 3, h * 4, (w, h))
                    # As large as fits: one more 4 x 3 block would not.
                    self.assertTrue(fw + 4 > aw or fh + 3 > ah, (w, h, aw, ah))
                    self.quit(editor)
                finally:
                    self.tearDown()
                    self.setUp()

    def test_openbox_fits_the_frame_in_the_work_area(self):
        self.check_fit("openbox")

    def test_icewm_fits_the_frame_in_the_work_area(self):
        self.check_fit("icewm")

    def test_fluxbox_fits_the_frame_in_the_work_area(self):
        self.check_fit("fluxbox")

    def test_icon_is_the_moks_marker_at_three_sizes(self):
        server, _ = self.server(wm="icewm")
        editor, display = self.start(server)
        shape = marker_shape(editor.start_reading())
        self.assertTrue(any(any(row) for row in shape) and not all(all(row) for row in shape))
        kind, data = display.property(editor.window, "_NET_WM_ICON")
        self.assertEqual(kind, "CARDINAL")
        icons = {}
        while data:
            w, h = data[0], data[1]
            icons[(w, h)] = data[2:2 + w * h]
            data = data[2 + w * h:]
        self.assertEqual(sorted(icons), [(16, 16), (32, 32), (48, 48)])
        mok = argb(15)
        for (size, _), pixels in icons.items():
            block = size // 8
            # On a transparent background, which a panel shows in its own colour.
            expected = [mok if shape[y // block][x // block] else 0
                        for y in range(size) for x in range(size)]
            self.assertEqual(pixels, expected, size)
            # The icon theme's file of that size holds the same picture.
            path = os.path.join(ICON_DIR, "%dx%d" % (size, size), "apps", "tavro.png")
            rgba = subprocess.run([CONVERT, "png:" + path, "-depth", "8", "rgba:-"],
                                  capture_output=True, check=True).stdout
            self.assertEqual(len(rgba), 4 * size * size, path)
            from_file = [rgba[i + 3] << 24 | rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]
                         if rgba[i + 3] in (0, 255) else None for i in range(0, len(rgba), 4)]
            self.assertEqual(from_file, expected, path)
        self.quit(editor)

    def test_titles_are_encoded_for_every_reader(self):
        server, _ = self.server()
        # Latin-1 holds the first name; the second needs another character set.
        for name, wm_name_type in (("Niveau_été", "STRING"), ("Уровень", "COMPOUND_TEXT")):
            with self.subTest(name=name):
                editor, display = self.start(server, args=[name])
                editor.start_reading()
                title = "Tavro - %s - 1,1 - tile 1" % name
                wait_for(lambda: display.property(editor.window, "_NET_WM_NAME") ==
                         ("UTF8_STRING", title.encode()), "the UTF-8 title")
                kind, text = display.property(editor.window, "WM_NAME")
                self.assertEqual(kind, wm_name_type)
                if kind == "STRING":
                    self.assertEqual(text, title.encode("latin-1"))
                else:
                    self.assertNotIn(name.encode(), text)  # not UTF-8 under another label
                    self.assertIn(b"Tavro - ", text)
                self.assertEqual(display.property(editor.window, "WM_ICON_NAME"), (kind, text))
                self.quit(editor)

    def test_f11_without_a_window_manager_fills_the_screen_itself(self):
        server, _ = self.server()
        editor, display = self.start(server)
        editor.start_reading()
        before = display.geometry(editor.window)
        editor.keys("F11")
        wait_for(lambda: display.geometry(editor.window) == (0, 0, 1280, 1024), "the whole screen")
        frame = editor.wait_frame(lambda f: f[12][20] == 25, "the picture on the whole screen")
        self.assertEqual(frame[8][11], 5)  # the cursor, letterboxed where it belongs
        editor.keys("F11")
        wait_for(lambda: display.geometry(editor.window) == before, "the window's old place")
        editor.wait_frame(lambda f: f[12][20] == 25, "the picture in the window")
        self.quit(editor)

    def test_f11_fills_the_screen_itself_when_the_window_manager_does_nothing(self):
        server, _ = self.server()
        manager = IdleWindowManager(server)
        self.closers.append(manager.close)
        editor, display = self.start(server)
        editor.start_reading()
        before = display.geometry(editor.window)
        editor.keys("F11")
        wait_for(lambda: display.geometry(editor.window) == (0, 0, 1280, 1024), "the whole screen")
        editor.wait_frame(lambda f: f[12][20] == 25, "the picture on the whole screen")
        editor.keys("F11")
        wait_for(lambda: display.geometry(editor.window) == before, "the window's old place")
        editor.keys("q")
        self.assertEqual(editor.finish(), (0, FAREWELL, FALLBACK_LINE))

    def test_f11_under_openbox_is_the_window_managers_fullscreen(self):
        server, _ = self.server(wm="openbox")
        editor, display = self.start(server)
        editor.start_reading()
        before = display.geometry(editor.window)
        fullscreen = display.atom("_NET_WM_STATE_FULLSCREEN")
        editor.keys("F11")
        wait_for(lambda: fullscreen in (display.property(editor.window, "_NET_WM_STATE") or
                                        (None, []))[1], "the window manager's full screen")
        wait_for(lambda: display.geometry(editor.window) == (0, 0, 1280, 1024), "the whole screen")
        editor.wait_frame(lambda f: f[12][20] == 25, "the picture on the whole screen")
        editor.keys("F11")
        wait_for(lambda: fullscreen not in (display.property(editor.window, "_NET_WM_STATE") or
                                            (None, []))[1], "the end of full screen")
        wait_for(lambda: display.geometry(editor.window) == before, "the window's old place")
        self.quit(editor)

    def test_a_window_destroyed_by_another_client_ends_as_a_closed_one(self):
        for wm in (None,) + tuple(WINDOW_MANAGERS):
            with self.subTest(wm=wm):
                try:
                    server, _ = self.server(wm=wm)
                    editor, _ = self.start(server)
                    editor.start_reading()
                    subprocess.run(["xdotool", "windowclose", editor.window], env=server.env,
                                   check=True)
                    self.assertEqual(editor.finish(), (0, FAREWELL, b""))
                finally:
                    self.tearDown()
                    self.setUp()

    def check_f11_cycles_restore_the_window(self, wm, cycles=3):
        server, _ = self.server(wm=wm)
        editor, display = self.start(server)
        editor.start_reading()
        before = display.geometry(editor.window)
        fullscreen = display.atom("_NET_WM_STATE_FULLSCREEN")

        def state():
            return (display.property(editor.window, "_NET_WM_STATE") or (None, []))[1]

        for cycle in range(1, cycles + 1):
            with self.subTest(cycle=cycle):
                editor.keys("F11")
                wait_for(lambda: fullscreen in state() and
                         display.geometry(editor.window) == (0, 0, 1280, 1024),
                         "the window manager's full screen")
                editor.wait_frame(lambda f: f[12][20] == 25, "the picture on the whole screen")
                editor.keys("F11")
                wait_for(lambda: fullscreen not in state() and
                         display.geometry(editor.window)[2:] == before[2:],
                         "the end of full screen")
                # The picture is drawn once the window has its old size; by then any move of
                # the editor's own has been asked for.
                editor.wait_frame(lambda f: f[12][20] == 25, "the picture in the window")
                wait_for(lambda: display.geometry(editor.window) == before,
                         "the window's old place")
        self.quit(editor)

    def check_f11_on_two_monitors(self, wm, layout, hold=False, cycles=5):
        """F11 covers one whole monitor and F11 again gives the window back its place and its
        frame, each time; with `hold`, the window manager is stopped at each F11 until the
        editor has given up waiting for it and covered the monitor itself."""
        server, manager = self.server(wm=wm, layout=layout)
        monitors = LAYOUTS[layout][1]
        editor, display = self.start(server)
        editor.start_reading()
        before = display.geometry(editor.window)
        frame = frame_extents(display, editor.window)

        def borderless():
            hints = display.property(editor.window, "_MOTIF_WM_HINTS")
            return hints is not None and hints[1][0] & 2 and hints[1][2] == 0

        for cycle in range(1, cycles + 1):
            with self.subTest(cycle=cycle):
                if hold:
                    os.kill(manager.process.pid, signal.SIGSTOP)
                try:
                    editor.keys("F11")
                    if hold:
                        wait_for(borderless, "the editor to give up waiting")
                finally:
                    if hold:
                        os.kill(manager.process.pid, signal.SIGCONT)
                wait_for(lambda: display.geometry(editor.window) in monitors, "a whole monitor")
                editor.wait_frame(lambda f: f[12][20] == 25, "the picture on the monitor")
                editor.keys("F11")
                wait_for(lambda: display.geometry(editor.window) == before and
                         frame_extents(display, editor.window) == frame, "the window's old place")
                editor.wait_frame(lambda f: f[12][20] == 25, "the picture in the window")
        editor.keys("q")
        status, out, err = editor.finish()
        self.assertEqual((status, out), (0, FAREWELL))
        # Held back, the window manager is late every time; otherwise only on a machine so
        # loaded that it took longer than the wait, which the pictures above hold to the same.
        lines = err.count(FALLBACK_LINE)
        self.assertEqual(err, FALLBACK_LINE * lines)
        if hold:
            self.assertEqual(lines, cycles)

    def check_f11_on_every_layout(self, wm):
        for layout, hold in (("split", False), ("split", True), ("xinerama", False)):
            with self.subTest(layout=layout, hold=hold):
                try:
                    self.check_f11_on_two_monitors(wm, layout, hold)
                finally:
                    self.tearDown()
                    self.setUp()

    def test_f11_under_openbox_covers_one_monitor_of_two(self):
        self.check_f11_on_every_layout("openbox")

    def test_f11_under_icewm_covers_one_monitor_of_two(self):
        self.check_f11_on_every_layout("icewm")

    def test_f11_under_fluxbox_covers_one_monitor_of_two(self):
        self.check_f11_on_every_layout("fluxbox")

    def test_f11_without_a_window_manager_covers_the_monitor_under_the_window(self):
        for layout in LAYOUTS:
            with self.subTest(layout=layout):
                try:
                    server, _ = self.server(layout=layout)
                    editor, display = self.start(server)
                    editor.start_reading()
                    x, y, w, h = before = display.geometry(editor.window)
                    # It opens across the middle of the screen: the first monitor on a tie.
                    left, right = LAYOUTS[layout][1]
                    expected = left if x + w // 2 <= right[0] else right
                    editor.keys("F11")
                    wait_for(lambda: display.geometry(editor.window) == expected, "the monitor")
                    editor.wait_frame(lambda f: f[12][20] == 25, "the picture on the monitor")
                    editor.keys("F11")
                    wait_for(lambda: display.geometry(editor.window) == before, "the old place")
                    self.quit(editor)
                finally:
                    self.tearDown()
                    self.setUp()

    def test_f11_under_icewm_gives_back_the_same_place_each_time(self):
        self.check_f11_cycles_restore_the_window("icewm")

    def test_f11_under_fluxbox_gives_back_the_same_place_each_time(self):
        self.check_f11_cycles_restore_the_window("fluxbox")


if __name__ == "__main__":
    tavro_window.main()
