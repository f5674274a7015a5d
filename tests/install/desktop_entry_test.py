#!/usr/bin/env python3
"""What a desktop reads of an installed prefix: the desktop entry and the AppStream metadata,
each valid by the reference validators, naming the window's class and an icon that the
prefix holds at every size, each the same picture scaled by a whole multiple.

Usage: desktop_entry_test.py PREFIX   (a tree made by `cmake --install BUILD --prefix PREFIX`)
"""

import configparser
import os
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

PREFIX = ""
SIZES = (16, 32, 48, 64, 128, 256)


def share(*parts):
    return os.path.join(PREFIX, "share", *parts)


def rgba(path):
    """The PNG file's pixels, 8 bits a channel, and its width and height."""
    size = subprocess.run(["identify", "-format", "%w %h", "png:" + path],
                          capture_output=True, check=True, text=True).stdout.split()
    pixels = subprocess.run(["convert", "png:" + path, "-depth", "8", "rgba:-"],
                            capture_output=True, check=True).stdout
    return int(size[0]), int(size[1]), pixels


class DesktopEntryTest(unittest.TestCase):
    def entry(self):
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str  # keys are case-sensitive
        with open(share("applications", "tavro.desktop"), encoding="utf-8") as f:
            parser.read_file(f)
        return parser["Desktop Entry"]

    def test_the_entry_is_valid_and_names_the_window_and_its_icon(self):
        result = subprocess.run(["desktop-file-validate", share("applications", "tavro.desktop")],
                                capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))
        entry = self.entry()
        self.assertEqual(entry["StartupWMClass"], "tavro")
        self.assertEqual(entry["Icon"], "tavro")
        # Started without a level's name the editor only prints its usage: no menu entry.
        self.assertEqual(entry["NoDisplay"], "true")
        self.assertEqual(entry["Exec"].split()[0], "tavro")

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
        self.assertEqual({small[i + 3] for i in range(0, len(small), 4)}, {255})  # opaque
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


if __name__ == "__main__":
    PREFIX = sys.argv[1]
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
