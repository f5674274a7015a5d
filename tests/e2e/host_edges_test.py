"""The real editor when its host misbehaves: standard output gone, the display gone.

Run: host_edges_test.py TAVRO_BINARY [TestCase.test_name ...]"""

import os

import tavro_window
from tavro_window import ERROR_LINE, EditorTestCase, export_text, new_level_raw, wait_for

LOST_STDOUT = ("closed", "full", "dead pipe")


class HostEdgesTest(EditorTestCase):
    def start(self, **kwargs):
        editor = super().start(**kwargs)
        editor.start_reading()
        return editor

    def test_every_ending_keeps_its_status_without_standard_output(self):
        endings = (("q", 0), ("ctrl+Pause", 255), ("l", 2))  # L: LEVEL1.RAW is missing
        for stdout in LOST_STDOUT:
            for key, status in endings:
                with self.subTest(stdout=stdout, key=key):
                    editor = self.start(stdout=stdout)
                    editor.keys(key)
                    self.assertEqual(editor.finish()[0], status)
                    self.assertEqual(os.listdir(editor.dir), [])

    def test_a_save_without_standard_output_holds_only_the_level(self):
        # A closed descriptor 1 must not go to a file or socket that the editor opens, where
        # the farewell line would land.
        for stdout in LOST_STDOUT:
            with self.subTest(stdout=stdout):
                editor = self.start(stdout=stdout)
                if stdout == "closed":
                    # Not the X connection's socket either, which the window opened first.
                    self.assertEqual(os.readlink("/proc/%d/fd/1" % editor.process.pid),
                                     "/dev/null")
                editor.keys("s")
                wait_for(lambda: os.path.exists(editor.path("LEVEL1.LEV")), "the save")
                editor.keys("q")
                self.assertEqual(editor.finish()[0], 0)
                self.assertEqual(sorted(os.listdir(editor.dir)), ["LEVEL1.LEV", "LEVEL1.RAW"])
                with open(editor.path("LEVEL1.RAW"), "rb") as f:
                    self.assertEqual(f.read(), new_level_raw())
                with open(editor.path("LEVEL1.LEV"), "rb") as f:
                    self.assertEqual(f.read(), export_text([11] * 440, [0] * 10))

    def test_a_lost_display_is_error_241_and_touches_no_file(self):
        level = bytes(range(200)) * 2 + bytes(50)
        workdir = self.folder_holding(level)
        before = os.stat(os.path.join(workdir, "LEVEL1.RAW"))
        editor = self.start(workdir=workdir)
        editor.keys("Right", "5", "Return")  # an edit, unsaved
        self.server.process.kill()
        self.server.process.wait()
        status, out, err = editor.finish(timeout=5)  # never a hang
        self.assertEqual(status, 241, err)
        self.assertEqual(ERROR_LINE.match(out).group(1), b"241", out)
        self.assertRegex(err, rb"(?m)^tavro: the display :\d+ was lost: the connection to "
                              rb"the X server broke$")
        self.assertNotIn(b"X connection", err)  # Xlib's own ending, status 1
        self.assert_level_untouched(workdir, level, before)


if __name__ == "__main__":
    tavro_window.main()
