"""The recovery copy of the real editor in a real window: every ending, then tavro-level recover,
and the files it writes against a model of the level.

Run: recovery_test.py TAVRO_BINARY [TestCase.test_name ...], with TAVRO_LEVEL_BINARY set."""

import os
import re
import signal
import stat
import subprocess

import tavro_window
from tavro_window import ERROR_LINE, FAREWELL, EditorTestCase, export_text, wait_for

TOOL = os.environ.get("TAVRO_LEVEL_BINARY", "")


class Model:
    """The level as the keys below leave it."""

    def __init__(self):
        self.cells = [11] * 440
        self.starts = [0] * 10

    def raw(self):
        return bytes(self.cells + self.starts)


# Right, 5, Enter: code 5 on cell 2,1; then F1 there: the Mok on 2,1.
EDITS = ["Right", "5", "Return", "F1"]
EDITS_TITLE = "Tavro - *LEVEL1 - 2,1 - tile 5"
# What recover says when it has restored LEVEL1.
RECOVERED = b"wrote LEVEL1.RAW and LEVEL1.LEV from the recovery copy, and removed the copy\n"


def edited_model():
    model = Model()
    model.cells[1 * 22 + 0] = 5
    model.starts[0:2] = [12, 0]
    return model


def kept_line(name, path):
    return ("unsaved changes to %s are kept in %s; `tavro-level recover %s` restores them\n" %
            (name, path, name)).encode()


class RecoveryTest(EditorTestCase):
    def folder(self):
        return os.path.join(self.server.state_home, "tavro")

    def copies(self):
        """The copies in the state folder, by path: (pid, the 450 level bytes)."""
        found = {}
        try:
            names = os.listdir(self.folder())
        except FileNotFoundError:
            return found
        for name in names:
            if not name.endswith(".recovery") or name.startswith("."):
                continue
            st = os.lstat(os.path.join(self.folder(), name))
            if not stat.S_ISREG(st.st_mode) or st.st_size > 10000:
                continue  # planted by a test, no copy
            with open(os.path.join(self.folder(), name), "rb") as f:
                data = f.read()
            m = re.match(rb"tavro-recovery 1\npid (\d+)\n", data)
            self.assertTrue(m, data[:40])
            found[os.path.join(self.folder(), name)] = (int(m.group(1)), data[-450:])
        return found

    def wait_copy(self, editor, model):
        """The path of the editor's copy once it holds the model's level."""
        def kept():
            for path, (pid, level) in self.copies().items():
                if pid == editor.process.pid and level == model.raw():
                    return path
            return None
        return wait_for(kept, "the recovery copy")

    def edit(self, editor):
        editor.start_reading()
        editor.keys(*EDITS)
        wait_for(lambda: editor.title() == EDITS_TITLE, "the title with its unsaved marker")
        return self.wait_copy(editor, edited_model())

    def focus(self, editor):
        """Real keys go to the window with the focus."""
        subprocess.run(["xdotool", "windowfocus", "--sync", editor.window], env=self.server.env,
                       check=True)

    def recover(self, editor, *args):
        return subprocess.run([TOOL, "recover"] + list(args), cwd=editor.dir,
                              env=self.server.env, capture_output=True)

    def assert_recovered(self, editor, model):
        result = self.recover(editor, "LEVEL1")
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, RECOVERED, b""))
        with open(editor.path("LEVEL1.RAW"), "rb") as f:
            self.assertEqual(f.read(), model.raw())
        with open(editor.path("LEVEL1.LEV"), "rb") as f:
            self.assertEqual(f.read(), export_text(model.cells, model.starts))
        self.assertEqual(self.copies(), {})

    def test_edits_then_sigkill(self):
        editor = self.start()
        self.edit(editor)
        editor.kill()
        self.assertEqual(os.listdir(editor.dir), [])  # nothing saved beside the level
        self.assert_recovered(editor, edited_model())

    def test_edits_then_q(self):
        editor = self.start()
        copy = self.edit(editor)
        editor.keys("q")
        status, out, err = editor.finish()
        self.assertEqual((status, out, err), (0, FAREWELL, kept_line("LEVEL1", copy)))
        self.assert_recovered(editor, edited_model())

    def test_edits_then_the_close_button(self):
        editor = self.start()
        copy = self.edit(editor)
        editor.close_button()
        status, out, err = editor.finish()
        self.assertEqual((status, out, err), (0, FAREWELL, kept_line("LEVEL1", copy)))
        self.assert_recovered(editor, edited_model())

    def test_edits_then_another_client_destroys_the_window(self):
        editor = self.start()
        copy = self.edit(editor)
        subprocess.run(["xdotool", "windowclose", editor.window], env=self.server.env,
                       check=True)
        status, out, err = editor.finish()
        self.assertEqual((status, out, err), (0, FAREWELL, kept_line("LEVEL1", copy)))
        self.assert_recovered(editor, edited_model())

    def test_edits_then_load_of_a_missing_file(self):
        editor = self.start()
        copy = self.edit(editor)
        editor.keys("l")
        status, out, err = editor.finish()
        self.assertEqual(status, 2)
        self.assertEqual(ERROR_LINE.match(out).group(1), b"002", out)
        # One line names the file, the reason and the copy.
        self.assertEqual(err, b"cannot load LEVEL1.RAW: No such file or directory; " +
                         kept_line("LEVEL1", copy))
        self.assert_recovered(editor, edited_model())

    def test_edits_then_ctrl_break(self):
        editor = self.start()
        copy = self.edit(editor)
        editor.keys("ctrl+Pause")
        status, out, err = editor.finish()
        self.assertEqual((status, out, err), (255, b"^C\n", kept_line("LEVEL1", copy)))
        self.assert_recovered(editor, edited_model())

    def test_edits_then_ctrl_c_in_the_terminal(self):
        editor = self.start()
        copy = self.edit(editor)
        editor.process.send_signal(signal.SIGINT)
        status, out, err = editor.finish()
        self.assertEqual((status, out, err), (255, b"", kept_line("LEVEL1", copy)))
        self.assert_recovered(editor, edited_model())

    def test_edits_then_sigterm(self):
        editor = self.start()
        copy = self.edit(editor)
        editor.process.send_signal(signal.SIGTERM)
        status, out, err = editor.finish()
        # Still ended by the signal, as without the copy.
        self.assertEqual((status, out, err), (-signal.SIGTERM, b"", kept_line("LEVEL1", copy)))
        self.assert_recovered(editor, edited_model())

    def test_edits_then_a_lost_display(self):
        editor = self.start()
        copy = self.edit(editor)
        self.server.process.kill()
        self.server.process.wait()
        status, out, err = editor.finish()
        self.assertEqual(status, 241, err)
        self.assertEqual(ERROR_LINE.match(out).group(1), b"241", out)
        # After the host's own line about the display.
        self.assertTrue(err.endswith(b"\n" + kept_line("LEVEL1", copy)), err)
        self.assert_recovered(editor, edited_model())

    def test_a_save_removes_the_copy_and_the_marker(self):
        editor = self.start()
        self.edit(editor)
        editor.keys("s")
        wait_for(lambda: editor.title() == "Tavro - LEVEL1 - 2,1 - tile 5", "the title unmarked")
        wait_for(lambda: self.copies() == {}, "the copy removed")
        editor.keys("q")
        self.assertEqual(editor.finish(), (0, FAREWELL, b""))

    def test_starting_tells_of_the_copy_and_does_not_load_it(self):
        first = self.start()
        copy = self.edit(first)
        first.kill()
        second = self.start(workdir=first.dir)
        frame = second.start_reading()
        self.assertEqual(frame[8 * 1 + 4][8 * 2 + 4], 25)  # a dot on 2,1: a new level
        self.assertEqual(second.title(), "Tavro - LEVEL1 - 1,1 - tile 1")
        second.keys("q")
        status, out, err = second.finish()
        self.assertEqual((status, out), (0, FAREWELL))
        self.assertRegex(err.decode(), r"^unsaved changes to LEVEL1 from \d+ seconds? ago are kept "
                         r"in %s; `tavro-level recover LEVEL1` restores them\n$" % re.escape(copy))
        self.assertEqual(list(self.copies()), [copy])  # still there, untouched

    def test_two_editors_on_one_level_keep_a_copy_each(self):
        a = self.start()
        copy_a = self.edit(a)
        b = self.start(workdir=a.dir)
        b.start_reading()
        b.keys("Right", "Right", "7", "Return")
        model_b = Model()
        model_b.cells[2 * 22 + 0] = 7
        copy_b = self.wait_copy(b, model_b)
        self.assertNotEqual(copy_a, copy_b)
        self.focus(a)
        a.keys("Down", "3", "Return")
        model_a = edited_model()
        model_a.cells[1 * 22 + 1] = 3
        self.assertEqual(self.wait_copy(a, model_a), copy_a)
        self.assertEqual(self.copies()[copy_b], (b.process.pid, model_b.raw()))
        refused = self.recover(a, "LEVEL1")
        self.assertEqual(refused.returncode, 2)
        self.assertIn(b"is still open in the editor", refused.stderr)
        self.assertEqual(os.listdir(a.dir), [])
        listing = self.recover(a, "--list").stdout.decode()
        self.assertEqual(listing.count(" still running, "), 2, listing)
        self.focus(b)
        b.keys("q")
        status, _, err = b.finish()
        self.assertEqual(status, 0)
        self.assertEqual(err, b"LEVEL1 is open in another editor (process %d), whose unsaved "
                         b"changes are kept in %s\n" % (a.process.pid, copy_a.encode()) +
                         kept_line("LEVEL1", copy_b))
        # The editor that has ended gives up its copy; the running one keeps its own.
        self.assertEqual(self.recover(a, "LEVEL1").returncode, 0)
        with open(a.path("LEVEL1.RAW"), "rb") as f:
            self.assertEqual(f.read(), model_b.raw())
        self.assertEqual(list(self.copies()), [copy_a])
        self.focus(a)
        a.keys("q")
        status, _, err = a.finish()
        self.assertEqual((status, err), (0, kept_line("LEVEL1", copy_a)))
        self.assert_recovered(a, model_a)

    def test_a_fifo_and_a_huge_file_among_the_copies_keep_nothing_waiting(self):
        os.makedirs(self.folder(), mode=0o700)
        fifo = os.path.join(self.folder(), "fifo.recovery")
        os.mkfifo(fifo, 0o600)
        huge = os.path.join(self.folder(), "huge.recovery")
        with open(huge, "wb") as f:
            f.truncate(3 << 30)  # sparse: 3 GB that take no room
        # Opening the FIFO would wait for a writer for ever, before any window.
        editor = self.start()
        editor.start_reading()
        # Reading the huge file would have taken its 3 GB into memory.
        with open("/proc/%d/status" % editor.process.pid) as f:
            peak = int(re.search(r"^VmHWM:\s+(\d+) kB$", f.read(), re.M).group(1))
        self.assertLess(peak, 1 << 20, "peak resident kB")
        copy = self.edit(editor)
        editor.keys("q")
        status, out, err = editor.finish()
        self.assertEqual((status, out), (0, FAREWELL))
        skipped = sorted(err.decode().splitlines()[:2])
        self.assertEqual(skipped, [
            "recovery copy %s skipped: not an ordinary file" % fifo,
            "recovery copy %s skipped: too large for a recovery copy (%d bytes)" % (huge, 3 << 30),
        ])
        self.assertTrue(err.endswith(kept_line("LEVEL1", copy)), err)
        # recover names them too, and still restores the copy.
        result = self.recover(editor, "LEVEL1")
        self.assertEqual((result.returncode, result.stdout), (0, RECOVERED), result.stderr)
        self.assertEqual(sorted(result.stderr.decode().splitlines()),
                         ["tavro-level: " + line for line in skipped])
        with open(editor.path("LEVEL1.RAW"), "rb") as f:
            self.assertEqual(f.read(), edited_model().raw())

    def test_a_state_folder_others_may_write_to_is_not_used(self):
        os.makedirs(self.folder())
        os.chmod(self.folder(), 0o777)
        editor = self.start()
        editor.start_reading()
        editor.keys(*EDITS)
        wait_for(lambda: editor.title() == EDITS_TITLE, "the title with its unsaved marker")
        editor.keys("q")
        status, out, err = editor.finish()
        self.assertEqual((status, out), (0, FAREWELL))
        self.assertRegex(err.decode(), r"^cannot keep a recovery copy of LEVEL1 in %s: the folder "
                         r"is owned by \S+ \(uid %d\) with mode 0777; it must be your own and "
                         r"writable by you alone; editing goes on without one\n$" % (
                             re.escape(self.folder()), os.getuid()))
        self.assertEqual(os.listdir(self.folder()), [])

    def test_turned_off_there_is_no_copy_and_nothing_said(self):
        self.server.env["TAVRO_RECOVERY"] = "0"
        editor = self.start()
        editor.start_reading()
        editor.keys(*EDITS)
        wait_for(lambda: editor.title() == EDITS_TITLE, "the title with its unsaved marker")
        editor.keys("q")
        self.assertEqual(editor.finish(), (0, FAREWELL, b""))
        self.assertFalse(os.path.exists(self.folder()))

    def test_a_state_folder_that_cannot_be_made_changes_nothing_but_one_line(self):
        blocker = os.path.join(self.server.state_home, "file")
        with open(blocker, "w") as f:
            f.write("not a folder")
        self.server.env["XDG_STATE_HOME"] = blocker
        editor = self.start()
        editor.start_reading()
        editor.keys(*EDITS)
        wait_for(lambda: editor.title() == EDITS_TITLE, "the title with its unsaved marker")
        editor.keys("s")
        wait_for(lambda: editor.title() == "Tavro - LEVEL1 - 2,1 - tile 5", "the save")
        model = edited_model()
        with open(editor.path("LEVEL1.RAW"), "rb") as f:
            self.assertEqual(f.read(), model.raw())
        editor.keys("Right", "l")  # the load gives back the save
        wait_for(lambda: editor.title() == "Tavro - LEVEL1 - 3,1 - tile 5", "the load")
        editor.keys("Return", "q")
        status, out, err = editor.finish()
        said = ("cannot keep a recovery copy of LEVEL1 in %s/tavro: Not a directory; editing goes "
                "on without one\n" % blocker).encode()
        self.assertEqual((status, out, err), (0, FAREWELL, said))
        # A fatal error keeps its number, and says only that the unsaved changes are lost.
        again = self.start(workdir=editor.dir)
        again.start_reading()
        again.keys("Return")
        wait_for(lambda: again.title().startswith("Tavro - *LEVEL1"), "the stamp")
        os.remove(again.path("LEVEL1.RAW"))
        again.keys("l")
        status, out, err = again.finish()
        self.assertEqual(status, 2)
        self.assertEqual(ERROR_LINE.match(out).group(1), b"002", out)
        self.assertEqual(err, said + b"cannot load LEVEL1.RAW: No such file or directory; its "
                         b"unsaved changes are lost\n")


if __name__ == "__main__":
    tavro_window.main()
