"""The real editor in a real window: real keys in, pixels and files out.

Run: editor_test.py TAVRO_BINARY [TestCase.test_name ...]"""

import os
import signal
import subprocess
import time

import tavro_window
from tavro_window import (ERROR_LINE, FAREWELL, EditorTestCase, cell_pixel, export_text,
                          new_level_raw, read_file, wait_for)


def cpu_ticks_and_switches(pid):
    """The process's CPU time so far, in clock ticks, and the context switches of all its
    threads."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()  # past the name, which may hold anything
    ticks = int(fields[11]) + int(fields[12])  # utime and stime
    switches = 0
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/status" % (pid, task)) as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                    switches += int(line.split()[1])
    return ticks, switches


class EditorTest(EditorTestCase):
    def test_black_until_the_first_key_then_a_new_level(self):
        editor = self.start()
        frame = editor.frame()
        self.assertTrue(all(v == 0 for row in frame for v in row), "not black before a key")
        frame = editor.start_reading()
        self.assert_new_level_cells(frame)
        # The cursor's vertical wall in 5, under ghost d's marker in 75.
        self.assertEqual(cell_pixel(frame, 1, 1, 3, 0), 5)
        self.assertEqual(cell_pixel(frame, 1, 1, 3, 6), 5)
        self.assertEqual(cell_pixel(frame, 1, 1, 0, 0), 75)
        self.assertEqual(cell_pixel(frame, 1, 1, 2, 1), 75)
        self.assertEqual(cell_pixel(frame, 1, 1, 4, 4), 75)
        self.assertEqual(cell_pixel(frame, 1, 1, 1, 1), 0)
        self.assertEqual(editor.title(), "Tavro - LEVEL1 - 1,1 - tile 1")

    def test_resizing_the_idle_window_draws_it_again(self):
        editor = self.start()
        self.resize(editor, 800, 500)
        frame = editor.frame()
        self.assertTrue(all(v == 0 for row in frame for v in row), "not black before a key")
        self.resize(editor, 1280, 960)
        shown = editor.start_reading()
        time.sleep(0.5)  # the editor is waiting for its next event
        self.resize(editor, 640, 600)
        editor.wait_frame(lambda f: f == shown, "the picture drawn again at the new size")

    def resize(self, editor, width, height):
        subprocess.run(["xdotool", "windowsize", "--sync", editor.window, str(width),
                        str(height)], env=self.server.env, check=True, timeout=10)

    def test_right_arrow_moves_the_cursor(self):
        editor = self.start()
        editor.start_reading()
        editor.keys("Right")
        frame = editor.wait_frame(lambda f: cell_pixel(f, 2, 1, 3, 0) == 5, "the cursor on 2,1")
        self.assertEqual(cell_pixel(frame, 1, 1, 3, 0), 0)
        self.assertEqual(cell_pixel(frame, 2, 1, 4, 4), 5)  # the cursor's wall covers the dot
        self.assertEqual(editor.title(), "Tavro - LEVEL1 - 2,1 - tile 1")
        editor.keys("Left", "Left")  # the second stops at the edge
        editor.wait_frame(lambda f: cell_pixel(f, 1, 1, 3, 0) == 5, "the cursor back on 1,1")
        wait_for(lambda: editor.title() == "Tavro - LEVEL1 - 1,1 - tile 1", "the title")

    def test_alt_and_keypad_digits_type_a_character_code(self):
        editor = self.start()
        editor.start_reading()
        # Alt+7+7 on the keypad (NumLock off) types 77, "M": the cursor one column right.
        editor.keys_holding("Alt_L", "KP_Home", "KP_Home")
        frame = editor.wait_frame(lambda f: cell_pixel(f, 2, 1, 3, 0) == 5, "the cursor on 2,1")
        self.assertEqual(cell_pixel(frame, 1, 1, 3, 0), 0)
        wait_for(lambda: editor.title() == "Tavro - LEVEL1 - 2,1 - tile 1", "the title")

    def test_stamps_draw_in_their_colours(self):
        editor = self.start()
        editor.start_reading()
        # code 2 on 2,1; code 12 (typed as a double quote) on 3,1; code 17 (_) on 4,1;
        # code 23 (9, then N fourteen times) on 5,1; code 0 on 6,1.
        editor.keys("Right", "2", "Return", "Right", "quotedbl", "Return", "Right",
                    "underscore", "Return", "Right", "9")
        editor.keys(*(["n"] * 14))
        editor.keys("Return", "Right", "0", "Return", "Right")
        frame = editor.wait_frame(lambda f: cell_pixel(f, 7, 1, 4, 4) == 25 and
                                  cell_pixel(f, 6, 1, 4, 4) == 0, "the stamps")
        self.assertEqual(cell_pixel(frame, 2, 1, 0, 2), 2)   # horizontal wall, base colour
        self.assertEqual(cell_pixel(frame, 3, 1, 2, 0), 3)   # wall end, base + 1
        self.assertEqual(cell_pixel(frame, 4, 1, 2, 0), 7)   # double line, base + 5
        self.assertEqual(cell_pixel(frame, 4, 1, 3, 0), 0)
        self.assertEqual(cell_pixel(frame, 5, 1, 0, 2), 7)   # crossing, base + 5
        self.assertEqual(cell_pixel(frame, 5, 1, 3, 0), 7)
        self.assertEqual(cell_pixel(frame, 6, 1, 4, 4), 0)   # code 0 draws nothing
        self.assertEqual(editor.title(), "Tavro - *LEVEL1 - 7,1 - tile 0")  # unsaved

    def test_markers_at_the_far_corner(self):
        editor = self.start()
        editor.start_reading()
        editor.keys(*(["Right"] * 19 + ["Down"] * 21))
        editor.keys("F1", "Left", "F2", "Left", "F3", "Left", "F4", "Left", "F5")
        frame = editor.wait_frame(lambda f: cell_pixel(f, 16, 22, 0, 7) == 75, "five markers")
        for x, colour in zip(range(20, 15, -1), (15, 45, 55, 65, 75)):
            self.assertEqual(cell_pixel(frame, x, 22, 0, 0), colour, x)
            self.assertEqual(cell_pixel(frame, x, 22, 7, 7), colour, x)
            self.assertEqual(cell_pixel(frame, x, 22, 3, 3), colour, x)
        # All five markers left cell 1,1: its dot shows again.
        self.assertEqual(cell_pixel(frame, 1, 1, 4, 4), 25)

    def test_save_writes_both_files_byte_for_byte(self):
        editor = self.start()
        editor.start_reading()
        editor.keys("Down", "5", "Return", "Right", "F1", "Down", "Down", "F5", "s")
        raw = wait_for(lambda: read_file(editor.path("LEVEL1.RAW"), 450), "LEVEL1.RAW")
        cells = [11] * 440
        cells[0 * 22 + 1] = 5
        starts = [12, 12, 0, 0, 0, 0, 0, 0, 12, 36]
        self.assertEqual(raw, bytes(cells + starts))
        lev = wait_for(lambda: read_file(editor.path("LEVEL1.LEV"), None), "LEVEL1.LEV")
        self.assertEqual(lev, export_text(cells, starts))
        self.assertEqual(sorted(os.listdir(editor.dir)), ["LEVEL1.LEV", "LEVEL1.RAW"])

    def test_load_reads_the_file_as_it_is_on_disk_now(self):
        editor = self.start()
        editor.start_reading()
        level = bytearray(new_level_raw())
        level[2 * 22 + 2] = 2         # cell 3,3: a horizontal wall
        level[440:442] = bytes([48, 48])  # the Mok on cell 5,5
        with open(editor.path("LEVEL1.RAW"), "wb") as f:
            f.write(level)
        editor.keys("l")
        frame = editor.wait_frame(lambda f: cell_pixel(f, 5, 5, 0, 0) == 15, "the loaded level")
        self.assertEqual(cell_pixel(frame, 3, 3, 0, 2), 2)
        self.assertEqual(cell_pixel(frame, 3, 3, 4, 4), 2)
        self.assertEqual(cell_pixel(frame, 1, 1, 3, 0), 5)  # the cursor stays where it was

    def test_an_idle_editor_sleeps_until_its_next_event(self):
        editor = self.start()
        editor.start_reading()
        seconds = 2.0
        before = cpu_ticks_and_switches(editor.process.pid)
        time.sleep(seconds)  # the span measured, not a wait for a state
        after = cpu_ticks_and_switches(editor.process.pid)
        ticks, switches = after[0] - before[0], after[1] - before[1]
        # A waiting editor uses no CPU at all and is woken about once in ten seconds; one
        # that asks for keys in a loop takes the whole CPU, and one that waits a millisecond
        # at a time switches a thousand times a second. The bounds leave room for a busy
        # machine and stray events.
        hz = os.sysconf("SC_CLK_TCK")
        self.assertLess(ticks, 0.1 * seconds * hz,
                        "%d CPU ticks (%d a second) in %.0f s of idle" % (ticks, hz, seconds))
        self.assertLess(switches, 50 * seconds,
                        "%d context switches in %.0f s of idle" % (switches, seconds))

    def test_quit_says_goodbye(self):
        editor = self.start()
        editor.start_reading()
        editor.keys("q")
        status, out, err = editor.finish()
        self.assertEqual((status, out, err), (0, FAREWELL, b""))
        self.assertEqual(os.listdir(editor.dir), [])  # quitting does not save

    def test_close_button_quits_like_q(self):
        editor = self.start()
        editor.start_reading()
        editor.close_button()
        status, out, err = editor.finish()
        self.assertEqual((status, out, err), (0, FAREWELL, b""))

    def test_loading_a_missing_file_is_error_2(self):
        editor = self.start()
        editor.start_reading()
        editor.keys("l")
        status, out, _ = editor.finish()
        self.assertEqual(status, 2)
        self.assertEqual(ERROR_LINE.match(out).group(1), b"002", out)

    def test_ctrl_break_ends_with_255(self):
        editor = self.start()
        editor.start_reading()
        editor.keys("s")  # something to lose would be lost: nothing saves on a break
        wait_for(lambda: os.path.exists(editor.path("LEVEL1.LEV")), "the save")
        before = open(editor.path("LEVEL1.RAW"), "rb").read()
        editor.keys("Right", "5", "Return", "ctrl+Pause")
        status, out, _ = editor.finish()
        self.assertEqual(status, 255)
        self.assertEqual(out, b"^C\n")
        self.assertEqual(open(editor.path("LEVEL1.RAW"), "rb").read(), before)

    def test_ctrl_c_in_the_terminal_ends_with_255(self):
        editor = self.start()
        editor.start_reading()
        editor.process.send_signal(signal.SIGINT)
        status, out, err = editor.finish()
        self.assertEqual((status, out, err), (255, b"", b""))


if __name__ == "__main__":
    tavro_window.main()
