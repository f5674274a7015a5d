"""Odd level names given to the real editor: each one either works, saving and loading the
two files under exactly that name, or ends the program with its error number, never with a
crash.

Run: command_line_test.py TAVRO_BINARY [TestCase.test_name ...]"""

import os

import tavro_window
from tavro_window import (ERROR_LINE, FAREWELL, EditorTestCase, export_text, new_level_raw,
                          read_file, wait_for)


class CommandLineTest(EditorTestCase):
    def start(self, name):
        editor = super().start(args=[name])
        editor.start_reading()
        return editor

    def assert_works(self, name):
        """Saves a changed level under the name, changes it again, loads it back and quits."""
        editor = self.start(name)
        # The title shows the name, bytes that are no UTF-8 as replacement characters.
        shown = os.fsencode(name).decode("utf-8", errors="replace")
        self.assertEqual(editor.title(), "Tavro - " + shown + " - 1,1 - tile 1")
        editor.keys("Right", "5", "Return", "s")
        cells = [11] * 440
        cells[1 * 22] = 5
        raw = bytes(cells + [0] * 10)
        lev = export_text(cells, [0] * 10)
        wait_for(lambda: read_file(editor.path(name + ".LEV")) == lev, "the save")
        self.assertEqual(read_file(editor.path(name + ".RAW")), raw)
        self.assertEqual(sorted(os.listdir(editor.dir)), sorted([name + ".LEV", name + ".RAW"]))
        # The load gives the saved level back: the stamp after the save is gone again.
        editor.keys("Right", "7", "Return", "Right", "l")
        editor.wait_frame(lambda f: f[8 + 4][24 + 4] == 25, "the dot back on cell 3,1")
        editor.keys("q")
        status, out, err = editor.finish()
        self.assertEqual((status, out), (0, FAREWELL))
        return err

    def assert_fails(self, name, number):
        """Both the save and the load end the program with the number; nothing is written."""
        for key in ("s", "l"):
            editor = self.start(name)
            editor.keys(key)
            status, out, _ = editor.finish()
            self.assertEqual(status, number, key)
            self.assertEqual(ERROR_LINE.match(out).group(1), b"%03d" % number, (key, out))
            self.assertEqual(os.listdir(editor.dir), [], key)

    def test_blanks_and_control_characters(self):
        for name in ("my level", "  blanks around  ", "tab\there", "two\nlines"):
            with self.subTest(name=name):
                self.assert_works(name)

    def test_names_that_look_like_options(self):
        # They still name the level, and one line on standard error says so; "-" is no option.
        for name in ("-h", "--help", "-V", "--version", "-", "--"):
            with self.subTest(name=name):
                said = b"" if name == "-" else (
                    "tavro: %s is taken as the name of a level (%s.RAW, %s.LEV); tavro has no "
                    "options: see man tavro\n" % (name, name, name)).encode()
                self.assertEqual(self.assert_works(name), said)

    def test_characters_beyond_ascii(self):
        # UTF-8, and bytes that are no UTF-8 at all (Linux names are bytes).
        for name in ("niveau-été", "уровень", os.fsdecode(b"raw\xff\xfe")):
            with self.subTest(name=name):
                self.assert_works(name)

    def test_an_empty_name_is_the_two_suffixes(self):
        self.assert_works("")

    def test_the_longest_name_linux_allows_and_one_longer(self):
        self.assert_works("n" * 251)  # with ".RAW", 255 bytes: the most a name may hold
        self.assert_fails("n" * 252, 3)  # ENAMETOOLONG: the path cannot be found

    def test_a_4000_character_name(self):
        self.assert_fails("x" * 4000, 3)

    def test_a_level_files_own_name_edits_its_suffixed_files_after_a_hint(self):
        level = bytes([5] * 440 + [12] * 10)
        workdir = self.folder_holding(level)
        editor = EditorTestCase.start(self, workdir=workdir, args=["LEVEL1.RAW"])
        editor.start_reading()
        editor.keys("s")
        wait_for(lambda: read_file(editor.path("LEVEL1.RAW.LEV")) is not None, "the save")
        editor.keys("q")
        status, out, err = editor.finish()
        self.assertEqual((status, out), (0, FAREWELL))
        self.assertEqual(err, b"tavro: this edits LEVEL1.RAW.RAW and LEVEL1.RAW.LEV; to edit "
                              b"LEVEL1.RAW and LEVEL1.LEV, type: tavro LEVEL1\n")
        self.assertEqual(read_file(editor.path("LEVEL1.RAW")), level)
        self.assertEqual(read_file(editor.path("LEVEL1.RAW.RAW")), new_level_raw())
        self.assertEqual(sorted(os.listdir(workdir)),
                         ["LEVEL1.RAW", "LEVEL1.RAW.LEV", "LEVEL1.RAW.RAW"])

    def test_a_path_into_a_directory_that_is_not_there(self):
        self.assert_fails("missing/LEVEL1", 3)
        self.assert_fails("missing/deeper/LEVEL1", 3)


if __name__ == "__main__":
    tavro_window.main()
