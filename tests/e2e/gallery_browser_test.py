#!/usr/bin/env python3
"""tavro-level gallery in a real browser: Debian's chromium, headless, driven by selenium through
chromium-driver, over file:// and through a local `python3 -m http.server`. Every picture
decodes at its stated size, every link resolves to a file of the folder, the console shows no
errors, nothing scrolls sideways at 360 pixels, the pictures are shown at whole multiples of
their pixels from 360 to 2560, and a level's picture read back through a canvas is render's.

Usage: gallery_browser_test.py TAVRO_LEVEL [unittest arguments]
"""
import os
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import urllib.request
from html.parser import HTMLParser

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    # Debian's python3-selenium belongs to Debian's own python3, which another python3 found
    # first on the PATH may not see.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath(
            "/usr/bin/python3") and not os.environ.get("TAVRO_GALLERY_REEXEC"):
        os.environ["TAVRO_GALLERY_REEXEC"] = "1"
        os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])
    raise

TOOL = None
CHROMIUM = "/usr/bin/chromium"
DRIVER = "/usr/bin/chromedriver"
WIDTHS = (360, 1280, 2560)


def level(cells, starts):
    """The 450 bytes of a level: `cells` a function of (column, row) from 1."""
    return bytes(cells(x, y) for x in range(1, 21) for y in range(1, 23)) + bytes(starts)


def walled(x, y):
    return 1 if x in (1, 20) or y in (1, 22) else 11


def sealed(x, y):
    # A dot walled in on all four sides, at 5,5.
    if (x, y) in ((5, 4), (5, 6), (4, 5), (6, 5)):
        return 1
    return walled(x, y)


STARTS = [108, 192, 96, 108, 108, 108, 120, 108, 108, 96]


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


def rgba_of(png, crop=None):
    """The picture's pixels, RGBA row by row, through ImageMagick."""
    args = ["convert", png]
    if crop:
        args += ["-crop", crop, "+repage"]
    return subprocess.run(args + ["-depth", "8", "rgba:-"], check=True,
                          capture_output=True).stdout


class Html5Check(HTMLParser):
    """What this page must be as HTML5: a doctype, elements closed in order, pictures with alt
    text and sizes."""
    VOID = {"meta", "link", "img", "br", "hr", "input", "source"}

    def __init__(self):
        super().__init__()
        self.stack, self.problems, self.doctype = [], [], None

    def handle_decl(self, decl):
        self.doctype = decl

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "img":
            for needed in ("alt", "src", "width", "height"):
                if not attrs.get(needed):
                    self.problems.append(f"<img> without {needed}: {attrs}")
        if tag not in self.VOID:
            self.stack.append(tag)

    def handle_endtag(self, tag):
        if not self.stack or self.stack[-1] != tag:
            self.problems.append(f"</{tag}> closes {self.stack[-1:] or 'nothing'}")
        else:
            self.stack.pop()


class GalleryBrowserTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory(prefix="tavro-gallery-")
        cls.dir = os.path.join(cls.temp.name, "site")
        levels = os.path.join(cls.temp.name, "levels")
        os.makedirs(levels)
        names = {"LEVEL1.RAW": level(walled, STARTS), "LEVEL10.RAW": level(sealed, STARTS),
                 "LEVEL2.RAW": level(walled, STARTS[:8] + [0, 0]),
                 "odd <name> \xe9.RAW".encode() + b"\xff.RAW": level(walled, STARTS)}
        for name, data in names.items():
            path = os.path.join(os.fsencode(levels), os.fsencode(name))
            with open(path, "wb") as f:
                f.write(data)
        subprocess.run([TOOL, "gallery", *sorted(os.listdir(os.fsencode(levels))), "-o",
                        cls.dir], cwd=levels, check=True, capture_output=True)
        subprocess.run([TOOL, "render", "LEVEL1.RAW", "-o", os.path.join(cls.temp.name, "r.png")],
                       cwd=levels, check=True)
        cls.driver = cls.start_browser()

    @classmethod
    def start_browser(cls):
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                         "--disable-dev-shm-usage", "--no-first-run",
                         f"--user-data-dir={cls.temp.name}/profile"):
            options.add_argument(argument)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        try:
            return webdriver.Chrome(service=Service(DRIVER), options=options)
        except Exception as e:  # noqa: BLE001 - whatever keeps the browser from starting
            raise unittest.SkipTest(f"chromium cannot start here: {e}")

    @classmethod
    def tearDownClass(cls):
        if getattr(cls, "driver", None):
            cls.driver.quit()
        cls.temp.cleanup()

    def test_the_page_is_html5(self):
        with open(os.path.join(self.dir, "index.html"), encoding="utf-8") as f:
            check = Html5Check()
            check.feed(f.read())
        self.assertEqual(check.doctype, "DOCTYPE html")
        self.assertEqual(check.problems, [])
        self.assertEqual(check.stack, [])

    def serve(self):
        """python3 -m http.server on the folder, on a free port of the loopback."""
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        server = subprocess.Popen([sys.executable, "-m", "http.server", str(port), "--bind",
                                   "127.0.0.1", "--directory", self.dir],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(server.wait)
        self.addCleanup(server.terminate)
        url = f"http://127.0.0.1:{port}/index.html"
        deadline = time.monotonic() + 10
        while True:
            try:
                urllib.request.urlopen(url, timeout=1).close()
                return url
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)

    def open(self, url, width):
        self.driver.set_window_size(width, 900)
        self.driver.get(url)
        # Every picture loaded, or failed.
        deadline = time.monotonic() + 10
        while not self.driver.execute_script(
                "return [...document.images].every(i => i.complete)"):
            self.assertLess(time.monotonic(), deadline, "pictures still loading")
            time.sleep(0.05)

    def file_of(self, url, base):
        """The folder's file a link names, or None when it names something else."""
        if base.startswith("file:"):
            path = urllib.parse.unquote(urllib.parse.urlparse(url).path)
        else:
            parsed = urllib.parse.urlparse(url)
            if parsed.netloc != urllib.parse.urlparse(base).netloc:
                return None
            path = os.path.join(self.dir, urllib.parse.unquote(parsed.path).lstrip("/"))
        path = os.path.realpath(path)
        return path if path.startswith(os.path.realpath(self.dir) + os.sep) else None

    def check_page(self, url):
        for width in WIDTHS:
            with self.subTest(url=url[:4], width=width):
                self.driver.get_log("browser")  # what earlier pages said
                self.open(url, width)
                self.assertEqual(self.driver.execute_script("return document.compatMode"),
                                 "CSS1Compat")
                images = self.driver.execute_script(
                    "return [...document.images].map(i => [i.getAttribute('src'), i.naturalWidth,"
                    " i.naturalHeight, i.getBoundingClientRect().width,"
                    " i.getBoundingClientRect().height, +i.getAttribute('width'), i.alt])")
                self.assertEqual(len(images), 4)
                for src, natural_w, natural_h, shown_w, shown_h, stated_w, alt in images:
                    file_w, file_h = png_size(os.path.join(self.dir, src))
                    self.assertEqual((natural_w, natural_h), (file_w, file_h), src)
                    self.assertTrue(alt.startswith("Level "), alt)
                    # Whole screen pixels for each of the picture's.
                    self.assertEqual(shown_w % natural_w, 0, (src, shown_w))
                    self.assertEqual(shown_h % natural_h, 0, (src, shown_h))
                    self.assertGreaterEqual(shown_w, stated_w if width > 360 else natural_w)
                sideways = self.driver.execute_script(
                    "return document.documentElement.scrollWidth -"
                    " document.documentElement.clientWidth")
                self.assertLessEqual(sideways, 0)
                links = self.driver.execute_script(
                    "return [...document.querySelectorAll('a[href]')].map(a => a.href)")
                self.assertGreaterEqual(len(links), 11)
                for link in links:
                    path = self.file_of(link, url)
                    self.assertIsNotNone(path, link)
                    self.assertTrue(os.path.isfile(path), link)
                    if url.startswith("http"):
                        with urllib.request.urlopen(link, timeout=5) as r:
                            self.assertEqual(r.status, 200, link)
                errors = [e for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]
                self.assertEqual(errors, [])

    def test_over_file_urls(self):
        self.check_page("file://" + urllib.parse.quote(os.path.join(self.dir, "index.html")))

    def test_through_a_local_http_server(self):
        url = self.serve()
        self.check_page(url)
        # The clean level's picture, read back in the page, is render's grid area.
        self.open(url, 1280)
        pixels = self.driver.execute_script("""
            const image = [...document.images].find(i => i.src.endsWith('/LEVEL1.png'));
            const canvas = document.createElement('canvas');
            canvas.width = image.naturalWidth;
            canvas.height = image.naturalHeight;
            const context = canvas.getContext('2d');
            context.drawImage(image, 0, 0);
            const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
            return [canvas.width, canvas.height, btoa(String.fromCharCode(...data))];""")
        import base64
        width, height, data = pixels
        self.assertEqual((width, height), (160, 176))
        render = rgba_of(os.path.join(self.temp.name, "r.png"), "160x176+8+8")
        self.assertEqual(base64.b64decode(data), render)
        self.assertEqual([e for e in self.driver.get_log("browser") if e["level"] == "SEVERE"],
                         [])


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
