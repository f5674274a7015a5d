#!/usr/bin/env python3
"""What a desktop reads of an installed prefix: the desktop entry and the AppStream metadata,
each valid by the reference validators, naming the window's class and an icon that the
prefix holds at every size, each the same picture scaled by a whole multiple; the file type
of levels, their thumbnailer, and the entry that opens a level from a file manager.

Usage: desktop_entry_test.py PREFIX   (a tree made by `cmake --install BUILD --prefix PREFIX`)
"""

import configparser
import gzip
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

PREFIX = ""
SIZES = (16, 32, 48, 64, 128, 256)


def share(*parts):
    return os.path.join(PREFIX, "share", *parts)


def rgba(path):
    """The PNG file's pixels, 8 bits a channel, and its width and height."""
    with open(path, "rb") as f:
        return rgba_of(f.read())


def rgba_of(png):
    size = subprocess.run(["identify", "-format", "%w %h", "png:-"], input=png,
                          capture_output=True, check=True).stdout.decode().split()
    pixels = subprocess.run(["convert", "png:-", "-depth", "8", "rgba:-"], input=png,
                            capture_output=True, check=True).stdout
    return int(size[0]), int(size[1]), pixels


def key_file(path, group):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str  # keys are case-sensitive
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    return parser[group]


def exec_line(line, fields):
    """An Exec line's program and arguments as a launcher makes them from a desktop entry:
    the words split as a shell would (an entry's quoting is a subset of a shell's), each
    field code replaced by its value."""
    return [re.sub(r"%(.)", lambda m: "%" if m.group(1) == "%" else fields[m.group(1)], word)
            for word in shlex.split(line)]


def a_level(folder, name="LEVEL1"):
    """A level file NAME.RAW in the folder, and the NAME.LEV that tavro-level exports of it."""
    cells = bytes([1] * 22 + [1] + [11] * 20 + [1]) + bytes([11] * (440 - 44)) + bytes(10)
    raw = os.path.join(folder, name + ".RAW")
    with open(raw, "wb") as f:
        f.write(cells)
    subprocess.run([os.path.join(PREFIX, "bin", "tavro-level"), "export", raw], check=True)
    return raw, os.path.join(folder, name + ".LEV")


class PrefixTestCase(unittest.TestCase):
    def entry(self):
        return key_file(share("applications", "tavro.desktop"), "Desktop Entry")

    def folder(self):
        folder = tempfile.mkdtemp(prefix="tavro-desktop-")
        self.addCleanup(shutil.rmtree, folder, True)
        return folder


class DesktopEntryTest(PrefixTestCase):
    def test_the_entry_is_valid_and_names_the_window_and_its_icon(self):
        result = subprocess.run(["desktop-file-validate", share("applications", "tavro.desktop")],
                                capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))
        entry = self.entry()
        self.assertEqual(entry["StartupWMClass"], "tavro")
        self.assertEqual(entry["Icon"], "tavro")
        # Started without a level's name the editor only prints its usage: no menu entry,
        # but the program that opens the levels of their type.
        self.assertEqual(entry["NoDisplay"], "true")
        self.assertEqual(exec_line(entry["Exec"], {"f": "F"}),
                         [os.path.join(PREFIX, "libexec", "tavro", "tavro-open"), "F"])
        self.assertEqual(entry["MimeType"], "text/x-tavro-level;")

    def test_the_metadatas_newest_release_is_the_changelogs(self):
        with gzip.open(share("doc", "tavro", "changelog.gz"), "rt") as f:
            changelog = f.read()
        versions = re.findall(r"(?m)^tavro \(([0-9.]+)\) ", changelog)
        dates = [time.strftime("%Y-%m-%d", time.strptime(d, "%d %b %Y")) for d in
                 re.findall(r"(?m)^ -- .*  [A-Z][a-z]{2}, (\d+ [A-Z][a-z]{2} \d{4}) ", changelog)]
        self.assertGreaterEqual(len(versions), 2)
        root = ET.parse(share("metainfo", "org.example.tavro.metainfo.xml")).getroot()
        releases = [(r.get("version"), r.get("date")) for r in root.findall("releases/release")]
        self.assertEqual(releases, list(zip(versions, dates)))

    def test_the_metadata_is_valid_and_launches_the_entry(self):
        path = share("metainfo", "org.example.tavro.metainfo.xml")
        result = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", path],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        root = ET.parse(path).getroot()
        self.assertEqual(root.findtext("id"), "org.example.tavro")
        self.assertEqual(root.findtext("launchable[@type='desktop-id']"), "tavro.desktop")
        self.assertEqual(sorted(b.text for b in root.findall("provides/binary")),
                         ["tavro", "tavro-level"])

    def test_the_icon_is_one_picture_at_every_size(self):
        width, height, small = rgba(share("icons", "hicolor", "16x16", "apps", "tavro.png"))
        self.assertEqual((width, height), (16, 16))
        # The marker, opaque, on a background that lets the desktop's own show through.
        pixels = {small[i:i + 4] for i in range(0, len(small), 4)}
        self.assertIn(b"\0\0\0\0", pixels)
        self.assertEqual({p[3] for p in pixels}, {0, 255})
        svg = share("icons", "hicolor", "scalable", "apps", "tavro.svg")
        for size in SIZES:
            with self.subTest(size=size):
                path = share("icons", "hicolor", "%dx%d" % (size, size), "apps", "tavro.png")
                w, h, pixels = rgba(path)
                self.assertEqual((w, h), (size, size))
                block = size // 16
                expected = b"".join(
                    small[4 * (16 * (y // block) + x // block):][:4]
                    for y in range(size) for x in range(size))
                self.assertEqual(pixels, expected, path)
                # The scalable picture, drawn at the size, is the same one.
                drawn = subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size),
                                        "-f", "png", svg], capture_output=True, check=True).stdout
                w, h, pixels = rgba_of(drawn)
                self.assertEqual((w, h), (size, size))
                self.assertEqual(pixels, expected, svg)


class FileManagerTest(PrefixTestCase):
    """What a file manager does with levels: their type, their thumbnails, opening one."""

    def content_types(self, folder, names):
        """The type GIO gives each file, with the prefix's file types installed in a data
        folder of the test's own beside the system's."""
        data = self.folder()
        shutil.copytree(share("mime", "packages"), os.path.join(data, "mime", "packages"))
        subprocess.run(["update-mime-database", os.path.join(data, "mime")], check=True,
                       capture_output=True)
        env = dict(os.environ, XDG_DATA_HOME=data, XDG_DATA_DIRS="/usr/share")
        types = {}
        for name in names:
            out = subprocess.run(["gio", "info", "-a", "standard::content-type",
                                  os.path.join(folder, name)], env=env, check=True,
                                 capture_output=True, text=True).stdout
            types[name] = re.search(r"standard::content-type: (\S+)", out).group(1)
        return types

    def test_a_levels_source_gets_the_type_and_no_other_file_does(self):
        folder = self.folder()
        a_level(folder)
        shutil.copy(os.path.join(folder, "LEVEL1.LEV"), os.path.join(folder, "renamed"))
        subprocess.run(["convert", "-size", "4x4", "xc:red", os.path.join(folder, "pic.tga")],
                       check=True)
        files = {
            # A camera's picture: Panasonic's header, then anything.
            "P1000001.RAW": b"IIU\x00\x08\x00\x00\x00" + bytes(range(256)) * 8,
            # Assembler sources of another program's: one line of bytes, or Unix line ends.
            "other.s": b" dc.b 1,2,3\r\n moveq #0,d0\r\n",
            "unix.asm": b" dc.b 1,2,3\n dc.b 4,5,6\n",
            # Another program's level, binary.
            "MAP.LEV": bytes(range(256)) * 2,
        }
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        names = ["LEVEL1.LEV", "renamed", "LEVEL1.RAW", "pic.tga"] + list(files)
        ours = self.content_types(folder, names)
        self.assertEqual(ours["LEVEL1.LEV"], "text/x-tavro-level")
        self.assertEqual(ours["renamed"], "text/x-tavro-level")  # told by what it holds
        # Every other file keeps the type it has without the package's.
        system = {}
        env = dict(os.environ, XDG_DATA_HOME=self.folder(), XDG_DATA_DIRS="/usr/share")
        for name in names[2:]:
            out = subprocess.run(["gio", "info", "-a", "standard::content-type",
                                  os.path.join(folder, name)], env=env, check=True,
                                 capture_output=True, text=True).stdout
            system[name] = re.search(r"standard::content-type: (\S+)", out).group(1)
        self.assertEqual({n: ours[n] for n in names[2:]}, system)
        self.assertEqual(system["pic.tga"], "image/x-tga")
        self.assertEqual(system["P1000001.RAW"], "image/x-panasonic-rw")
        # The level file itself has no type of its own to have: no name or content tells it.
        self.assertNotEqual(ours["LEVEL1.RAW"], "text/x-tavro-level")

    def test_the_thumbnailer_draws_the_level_as_tavro_level_render_does(self):
        entry = key_file(share("thumbnailers", "tavro.thumbnailer"), "Thumbnailer Entry")
        self.assertEqual(entry["MimeType"], "text/x-tavro-level;")
        folder = self.folder()
        raw, lev = a_level(folder)
        env = dict(os.environ, PATH=os.path.join(PREFIX, "bin") + ":" + os.environ["PATH"])
        self.assertTrue(shutil.which(entry["TryExec"], path=env["PATH"]))
        expected = os.path.join(folder, "expected.png")
        subprocess.run(["tavro-level", "render", raw, "-o", expected], env=env, check=True)
        for size in ("128", "256"):
            with self.subTest(size=size):
                # As a thumbnail cache runs it: an output of its own naming, with no .png.
                out = os.path.join(folder, "thumbnail-" + size)
                args = exec_line(entry["Exec"], {"i": lev, "o": out, "s": size,
                                                 "u": "file://" + lev})
                result = subprocess.run(args, env=env, capture_output=True)
                self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))
                with open(out, "rb") as got, open(expected, "rb") as want:
                    self.assertEqual(got.read(), want.read())
        # A source that export did not write is no thumbnail at all, and says why.
        with open(lev, "ab") as f:
            f.write(b" dc.b 1\r\n")
        out = os.path.join(folder, "refused")
        result = subprocess.run(exec_line(entry["Exec"], {"i": lev, "o": out, "s": "128"}),
                                env=env, capture_output=True, text=True)
        self.assertEqual(result.returncode, 2)
        self.assertIn("LEVEL1.LEV", result.stderr)
        self.assertFalse(os.path.exists(out))

    def editors_running(self):
        """The processes of this prefix's editor: the test's own, by their program's path."""
        program = os.path.join(PREFIX, "bin", "tavro")
        found = {}
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                if os.readlink("/proc/%s/exe" % pid) == program:
                    with open("/proc/%s/cmdline" % pid, "rb") as f:
                        found[int(pid)] = (f.read().split(b"\0")[:-1],
                                           os.readlink("/proc/%s/cwd" % pid))
            except OSError:
                continue  # gone, or not ours to read
        return found

    def test_opening_a_level_runs_the_editor_in_its_folder_on_its_name(self):
        folder = os.path.join(self.folder(), "my levels")  # a blank in the path
        os.mkdir(folder)
        raw, lev = a_level(folder)
        r, w = os.pipe()
        server = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "640x480x24",
                                   "-nolisten", "tcp", "-noreset"], pass_fds=(w,),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            display = ":" + f.readline().strip()
        self.addCleanup(server.wait)
        self.addCleanup(server.terminate)
        env = dict(os.environ, DISPLAY=display, XDG_STATE_HOME=self.folder(),
                   XDG_CACHE_HOME=self.folder(), XDG_DATA_DIRS="/usr/share")
        env.pop("WAYLAND_DISPLAY", None)
        entry = share("applications", "tavro.desktop")
        launches = {
            # GIO's launcher, as a file manager of GNOME's opens a file with an application.
            "gio launch": lambda path: ["gio", "launch", entry, path],
            # The entry's Exec line itself, its field codes expanded as a launcher expands them.
            "Exec line": lambda path: exec_line(self.entry()["Exec"], {"f": path}),
        }
        program = os.path.join(PREFIX, "bin", "tavro")
        for how, command in launches.items():
            for path in (raw, lev):
                with self.subTest(how=how, file=os.path.basename(path)):
                    launcher = subprocess.Popen(command(path), env=env, stdin=subprocess.DEVNULL,
                                                stdout=subprocess.DEVNULL,
                                                stderr=subprocess.DEVNULL)
                    deadline = time.monotonic() + 10
                    while not self.editors_running() and time.monotonic() < deadline:
                        time.sleep(0.05)
                    running = self.editors_running()
                    for pid in running:
                        os.kill(pid, signal.SIGTERM)
                    launcher.wait(timeout=10)
                    self.assertEqual(list(running.values()),
                                     [([program.encode(), b"LEVEL1"], folder)])
                    deadline = time.monotonic() + 10
                    while self.editors_running() and time.monotonic() < deadline:
                        time.sleep(0.05)

    def test_the_launcher_refuses_what_is_no_level_file(self):
        launcher = os.path.join(PREFIX, "libexec", "tavro", "tavro-open")
        for args in ([], ["a.RAW", "b.RAW"], ["/tmp/picture.png"], ["/tmp/.RAW"], ["level1.raw"]):
            with self.subTest(args=args):
                result = subprocess.run([launcher] + args, capture_output=True, text=True,
                                        env=dict(os.environ, DISPLAY=":nowhere"))
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertTrue(result.stderr.startswith(("usage: tavro-open", "tavro-open: ")),
                                result.stderr)


if __name__ == "__main__":
    PREFIX = sys.argv[1]
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
