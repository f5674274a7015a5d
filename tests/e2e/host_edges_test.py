"""The real editor when its host misbehaves: standard output gone, the display gone.

Run: host_edges_test.py TAVRO_BINARY [TestCase.test_name ...]"""

import os
import shutil
import subprocess
import tempfile

import tavro_window
from tavro_window import (ERROR_LINE, Editor, EditorTestCase, export_text, new_level_raw,
                          wait_for)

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

    def test_dead_keys_type_the_same_with_the_compose_table_cached(self):
        # Xlib keeps its compiled Compose table for ordinary users only: the editor runs as
        # one, as a level designer does, from a copy that such a user may run.
        # An ordinary user running the tests is one already: the editor runs as that user.
        user = (65534, 65534) if os.geteuid() == 0 else None
        home = tempfile.mkdtemp(prefix="tavro-e2e-home-")
        self.addCleanup(shutil.rmtree, home, True)
        binary = os.path.join(home, "tavro")
        shutil.copy(EditorTestCase.binary, binary)
        for folder in (home, os.path.join(home, "work")):
            os.makedirs(folder, exist_ok=True)
            os.chmod(folder, 0o755)
            if user:
                os.chown(folder, *user)
        env = {"HOME": home, "XDG_STATE_HOME": os.path.join(home, "state")}
        env["XDG_CACHE_HOME"] = os.path.join(home, "cache")
        cache = os.path.join(home, "cache", "tavro", "compose")
        # A layout whose apostrophe and backquote are dead keys.
        subprocess.run(["setxkbmap", "-layout", "us", "-variant", "intl"], env=self.server.env,
                       check=True)
        for start in ("the first start makes the cache", "the next start maps it in"):
            with self.subTest(start=start):
                editor = Editor(binary, self.server, workdir=os.path.join(home, "work"),
                                env=env, user=user)
                self.editors.append(editor)
                editor.start_reading()
                tables = os.listdir(cache)
                self.assertEqual(len(tables), 1)
                table = os.path.join(cache, tables[0])
                if start == "the next start maps it in":
                    with open("/proc/%d/maps" % editor.process.pid) as maps:
                        self.assertIn(table, maps.read())
                # The French digit row's letters select tiles 10 to 19: é 11, à 19.
                editor.keys("dead_acute", "e")
                wait_for(lambda: editor.title().endswith(" - tile 11"), "é from a dead key")
                editor.keys("dead_grave", "a")
                wait_for(lambda: editor.title().endswith(" - tile 19"), "à from a dead key")
                editor.keys("q")
                self.assertEqual(editor.finish()[0], 0)


if __name__ == "__main__":
    tavro_window.main()
