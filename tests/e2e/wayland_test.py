"""The editor as a client of a real Wayland compositor: weston, running as a window of a
private Xvfb server. Keys typed into weston's window reach the editor; its picture is read
back from weston's.

Run: wayland_test.py TAVRO_BINARY [TestCase.test_name ...]"""

import collections
import os
import re
import shutil
import socket
import subprocess
import tempfile
import threading

import tavro_window
from desktop import BareCompositor, Weston, WaylandEditor, client_area
from tavro_window import (ERROR_LINE, FAREWELL, PALETTE, EditorTestCase, XServer, cell_pixel,
                          check_no_sanitizer_report, new_level_raw, read_file, wait_for)


class WaylandTest(EditorTestCase):
    def setUp(self):
        super().setUp()
        self.weston = Weston(self.server)

    def tearDown(self):
        self.end_editors()  # before their compositor goes
        self.weston.close()
        super().tearDown()

    def start(self, workdir=None):
        editor = WaylandEditor(EditorTestCase.binary, self.server, self.weston, workdir=workdir)
        self.editors.append(editor)
        return editor

    def test_wayland_window_is_black_then_shows_every_frame_exactly(self):
        editor = self.start()
        # A whole multiple of 320 x 240 that fits the compositor's screen of 1024 x 768.
        self.assertEqual(editor.area[2:], (960, 720))
        self.assertTrue(all(v == 0 for row in editor.frame() for v in row), "not black")
        frame = editor.start_reading()
        self.assert_new_level_cells(frame)
        self.assertEqual(cell_pixel(frame, 1, 1, 3, 0), 5)
        self.assertEqual(cell_pixel(frame, 1, 1, 0, 0), 75)
        # Every pixel outside the grid's cells is black: nothing smoothed or shifted.
        self.assertTrue(all(v == 0 for row in frame[:8] + frame[192:] for v in row))
        editor.keys("Right", "2", "Return")
        frame = editor.wait_frame(lambda f: cell_pixel(f, 2, 1, 0, 2) == 5, "the stamp")
        self.assertEqual(cell_pixel(frame, 1, 1, 3, 0), 0)

    def test_wayland_keys_in_quick_succession_leave_no_stale_rows(self):
        # Each frame goes to one of the window's buffers in turn, which must catch up on the
        # rows the frames it missed changed: the cursor leaves no trace where it was.
        editor = self.start()
        editor.start_reading()
        editor.keys(*(["Down"] * 6 + ["Right"] * 3 + ["Up"] * 2))
        frame = editor.wait_frame(lambda f: cell_pixel(f, 4, 5, 3, 0) == 5, "the cursor at 4,5")
        for x in range(1, 21):
            for y in range(1, 23):
                if (x, y) != (4, 5):
                    self.assertNotEqual(cell_pixel(frame, x, y, 3, 0), 5, (x, y))
                if (x, y) not in ((4, 5), (1, 1)):  # 1,1 holds the start markers
                    self.assertEqual(cell_pixel(frame, x, y, 4, 4), 25, (x, y))
        self.assertEqual(cell_pixel(frame, 1, 1, 0, 0), 75)
        editor.keys("q")
        self.assertEqual(editor.finish(), (0, FAREWELL, b""))

    def test_wayland_at_output_scale_2_shows_only_the_pictures_colours(self):
        server = XServer("2048x1600")
        self.addCleanup(server.close)
        weston = Weston(server, scale=2)
        self.addCleanup(weston.close)
        editor = WaylandEditor(EditorTestCase.binary, server, weston)
        self.addCleanup(editor.cleanup)  # before its compositor goes
        frame = editor.start_reading()
        self.assert_new_level_cells(frame)
        # 960 x 720 on the output is 1920 x 1440 of its pixels: 6 of each frame pixel's.
        self.assertEqual(editor.area[2:], (1920, 1440))
        own = {bytes(PALETTE[i]) for row in frame for i in row if i is not None}
        width, _, pixels = weston.screenshot()
        x0, y0, w, h = editor.area
        foreign = collections.Counter()
        for y in range(y0, y0 + h):
            line = pixels[(y * width + x0) * 3:(y * width + x0 + w) * 3]
            for x in range(0, 3 * w, 3):
                if line[x:x + 3] not in own:
                    foreign[line[x:x + 3]] += 1
        self.assertEqual(sum(foreign.values()), 0, foreign.most_common(5))
        editor.keys("q")
        self.assertEqual(editor.finish(), (0, FAREWELL, b""))

    # Two outputs side by side at scales 1 and 2, each 800 x 500 of the compositor's: on
    # either, the largest whole multiple of 320 x 240 that fits is 640 x 480 of the output,
    # 1280 x 960 of its pixels at scale 2, and the window is drawn in the output's own pixels.
    TWO_SCALES = {"scale 2 first": [(800, 500, 2), (1600, 1000, 1)],
                  "scale 1 first": [(1600, 1000, 1), (800, 500, 2)]}

    def two_outputs(self, outputs):
        server = XServer("3300x1000")
        self.addCleanup(server.close)
        weston = Weston(server, outputs=outputs)
        self.addCleanup(weston.close)
        return server, weston

    def assert_fits(self, weston, output, editor, size):
        """The editor's window on the output alone, whole, `size` of the output's pixels."""
        width, height, _ = weston.screenshot(output)
        area = wait_for(lambda: (lambda a: a if a and a[2:] == size else None)(
            client_area(*weston.screenshot(output))), "the window at %dx%d" % size)
        self.assertTrue(area[0] + area[2] <= width and area[1] + area[3] <= height, area)
        for other in range(len(weston.windows)):
            if other != output:
                self.assertIsNone(client_area(*weston.screenshot(other)), other)
        editor.area = area

    def test_wayland_window_fits_the_output_it_opens_on_at_its_scale(self):
        for order, outputs in self.TWO_SCALES.items():
            for output in (0, 1):
                with self.subTest(order=order, output=output):
                    server, weston = self.two_outputs(outputs)
                    weston.point_at(output)  # a new window opens under the pointer
                    editor = WaylandEditor(EditorTestCase.binary, server, weston)
                    self.addCleanup(editor.cleanup)
                    self.assert_fits(weston, output, editor, (1280, 960))
                    self.assert_new_level_cells(editor.start_reading())
                    editor.keys("q")
                    self.assertEqual(editor.finish(), (0, FAREWELL, b""))

    def test_wayland_window_moved_to_an_output_of_another_scale_fits_it_again(self):
        outputs = self.TWO_SCALES["scale 2 first"]
        server, weston = self.two_outputs(outputs)
        weston.point_at(1)
        editor = WaylandEditor(EditorTestCase.binary, server, weston)
        self.addCleanup(editor.cleanup)
        self.assert_fits(weston, 1, editor, (1280, 960))
        editor.start_reading()
        # Taken by a point 700 to the right of its left edge towards the first output: weston
        # keeps the pointer of a drag on the output the drag began on, so the window stops
        # with 700 of its 1280 on the first output, 100 from its left, its top 10 from the top.
        # There, on the output of scale 2, it is made 640 x 480 and so lies on it alone.
        x, y = editor.area[:2]
        weston.drag(1, (x + 700, y + 100), (-400, 110))
        # 640 x 480 of the output, at scale 2: 1280 x 960 of its pixels.
        self.assert_fits(weston, 0, editor, (1280, 960))
        weston.point_at(0)
        frame = editor.wait_frame(lambda f: cell_pixel(f, 2, 1, 4, 4) == 25, "the picture")
        self.assert_new_level_cells(frame)
        editor.keys("q")
        self.assertEqual(editor.finish(), (0, FAREWELL, b""))

    def test_wayland_f11_fills_the_compositors_screen_and_back(self):
        editor = self.start()
        editor.start_reading()
        editor.keys("F11")
        wait_for(lambda: editor.find_area() == (0, 0, 1024, 768), "the whole screen")
        frame = editor.wait_frame(lambda f: cell_pixel(f, 2, 1, 4, 4) == 25, "the picture")
        self.assertEqual(cell_pixel(frame, 1, 1, 3, 0), 5)
        editor.keys("F11")
        wait_for(lambda: editor.find_area()[2:] == (960, 720), "the window again")
        editor.wait_frame(lambda f: cell_pixel(f, 2, 1, 4, 4) == 25, "the picture")
        editor.keys("q")
        self.assertEqual(editor.finish(), (0, FAREWELL, b""))

    def test_wayland_save_writes_both_files_and_quit_says_goodbye(self):
        editor = self.start()
        editor.start_reading()
        editor.keys("Down", "5", "Return", "s")
        raw = wait_for(lambda: read_file(editor.path("LEVEL1.RAW"), 450), "LEVEL1.RAW")
        cells = [11] * 440
        cells[1] = 5
        self.assertEqual(raw, bytes(cells + [0] * 10))
        wait_for(lambda: os.path.exists(editor.path("LEVEL1.LEV")), "LEVEL1.LEV")
        editor.keys("q")
        self.assertEqual(editor.finish(), (0, FAREWELL, b""))

    def test_wayland_statuses_are_those_of_x11(self):
        editor = self.start()
        editor.start_reading()
        editor.keys("l")  # no LEVEL1.RAW
        status, out, _ = editor.finish()
        self.assertEqual(status, 2)
        self.assertEqual(ERROR_LINE.match(out).group(1), b"002", out)
        editor = self.start()
        editor.start_reading()
        editor.keys("ctrl+Pause")
        status, out, _ = editor.finish()
        self.assertEqual((status, out), (255, b"^C\n"))

    def test_a_lost_compositor_is_error_241_keeps_the_edit_and_touches_no_file(self):
        level = bytes(range(200)) * 2 + bytes(50)
        workdir = self.folder_holding(level)
        before = os.stat(os.path.join(workdir, "LEVEL1.RAW"))
        editor = self.start(workdir=workdir)
        editor.start_reading()
        # An edit, unsaved: code 5 on cell 2,1 of the new level the editor starts with.
        editor.keys("Right", "5", "Return")
        edited = new_level_raw()[:22] + bytes([5]) + new_level_raw()[23:]
        # Its recovery copy holds the edit: the editor has taken it in before the display goes.
        folder = os.path.join(self.server.state_home, "tavro")
        wait_for(lambda: _copy_holding(folder, edited), "the recovery copy")
        self.weston.process.kill()
        self.weston.process.wait()
        status, out, err = editor.finish(timeout=5)  # never a hang
        self.assertEqual(status, 241, err)
        self.assertEqual(ERROR_LINE.match(out).group(1), b"241", out)
        self.assertIn(b"tavro: the Wayland compositor (WAYLAND_DISPLAY=%s) was lost: the "
                      b"connection to it broke\n" % self.weston.socket.encode(), err)
        copy = re.search(rb"(?m)^unsaved changes to LEVEL1 are kept in (\S+); `tavro-level "
                         rb"recover LEVEL1` restores them$", err)
        self.assertTrue(copy, err)
        self.assertEqual(_copy_holding(folder, edited), copy.group(1).decode())
        self.assert_level_untouched(workdir, level, before)

    def run_on(self, runtime, socket_name, driver):
        """The editor as a client of the compositor at `socket_name`, with no X display:
        its status, standard output and standard error, and what it left in its folder."""
        workdir = tempfile.mkdtemp(prefix="tavro-e2e-")
        self.addCleanup(shutil.rmtree, workdir, True)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=socket_name,
                   XDG_STATE_HOME=self.server.state_home, XDG_CACHE_HOME=self.server.cache_home,
                   SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR="0")
        env.pop("DISPLAY", None)
        env.pop("SDL_VIDEODRIVER", None)
        if driver is not None:
            env["SDL_VIDEODRIVER"] = driver
        run = subprocess.run([EditorTestCase.binary, "LEVEL1"], cwd=workdir, env=env,
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        check_no_sanitizer_report(run.stderr)
        return run.returncode, run.stdout, run.stderr, os.listdir(workdir)

    def test_a_compositor_that_cannot_show_the_window_is_error_240_with_its_reason(self):
        # SDL 2 crashed on each of these (status 139, no message).
        headless = BareCompositor(self.server)
        self.addCleanup(headless.close)
        no_windows = BareCompositor(self.server, "x11-backend.so", "fullscreen-shell.so")
        self.addCleanup(no_windows.close)
        not_wayland = _SocketThatHangsUp()
        self.addCleanup(not_wayland.close)
        cases = (
            (headless.runtime, headless.socket,
             b"it offers no seat (wl_seat): no keyboard could type into the window"),
            (no_windows.runtime, no_windows.socket, b"it offers no windows (xdg_wm_base)"),
            (not_wayland.runtime, not_wayland.name, b"the connection to it broke: "),
        )
        for runtime, name, reason in cases:
            # Named, or reached after X11, which cannot start without a display.
            for driver in ("wayland", None, "x11,wayland"):
                with self.subTest(reason=reason, driver=driver):
                    status, out, err, left = self.run_on(runtime, name, driver)
                    self.assertEqual(status, 240, err)
                    self.assertTrue(ERROR_LINE.match(out), out)
                    self.assertIn(b"tavro: the Wayland compositor (WAYLAND_DISPLAY=%s) cannot "
                                  b"show the window: %s" % (name.encode(), reason), err)
                    self.assertEqual(left, [])

    def test_x11_is_used_beside_a_compositor_without_a_seat(self):
        headless = BareCompositor(self.server)
        self.addCleanup(headless.close)
        editor = self.start_x11(XDG_RUNTIME_DIR=headless.runtime, WAYLAND_DISPLAY=headless.socket)
        editor.start_reading()
        editor.keys("q")
        self.assertEqual(editor.finish(), (0, FAREWELL, b""))

    def start_x11(self, **env):
        editor = tavro_window.Editor(EditorTestCase.binary, self.server, env=env)
        self.editors.append(editor)
        return editor


class _SocketThatHangsUp:
    """A socket where a compositor's would be that closes every connection it is offered."""

    def __init__(self):
        self.runtime = tempfile.mkdtemp(prefix="tavro-socket-")
        self.name = "hangs-up"
        self.listener = socket.socket(socket.AF_UNIX)
        self.listener.bind(os.path.join(self.runtime, self.name))
        self.listener.listen(8)
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            connection.close()

    def close(self):
        self.listener.shutdown(socket.SHUT_RDWR)
        self.listener.close()
        self.thread.join(timeout=5)
        shutil.rmtree(self.runtime, ignore_errors=True)


def _copy_holding(folder, level):
    """The path of the recovery copy in the folder whose level is `level`, if any."""
    try:
        names = os.listdir(folder)
    except FileNotFoundError:
        return None
    for name in names:
        path = os.path.join(folder, name)
        if name.endswith(".recovery") and not name.startswith(".") and \
                read_file(path)[-450:] == level:
            return path
    return None


if __name__ == "__main__":
    tavro_window.main()
