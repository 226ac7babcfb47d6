#!/usr/bin/env python3
"""The browser build where a viewer meets it: the real page, served over HTTP on 127.0.0.1, in
Debian's headless Chromium, checked against the native capture tool.

Environment: MARZIPAN_WEB_DIR (the web build's page directory), MARZIPAN_BUILD_DIR (a native
build with assets/, tools/capture and tests/hello_web_native), MARZIPAN_TEST_PAGES (the web
build's test-pages directory); optionally MARZIPAN_SCREENSHOT, where the screenshot test leaves
its PNG (and the small-viewport test its own beside it)."""

import base64
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import wave
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from browser import Browser, StaticServer, dump_dom, element_text, frame_pixels, read_png  # noqa

WEB_DIR = Path(os.environ.get("MARZIPAN_WEB_DIR", "build-web/web"))
BUILD_DIR = Path(os.environ.get("MARZIPAN_BUILD_DIR", "build"))
CAPTURE = BUILD_DIR / "tools" / "capture"
HELLO_NATIVE = BUILD_DIR / "tests" / "hello_web_native"
TEST_PAGES = Path(os.environ.get("MARZIPAN_TEST_PAGES", "build-web/test-pages"))
HELLO_DIR = TEST_PAGES / "hello_web"
# The same app built by a user's project on the installed web package (web.consumer_package).
CONSUMER_PAGE = Path(os.environ.get("MARZIPAN_CONSUMER_PAGE",
                                    "build/tests/web-consumer/work/build/hello"))
SOURCE_DIR = Path(__file__).resolve().parents[2]
MAX_FRAMES = 36000
# What a web host needs of the demo's page, and nothing else.
PAGE_FILES = {"index.html", "app.js", "favicon.svg", "marzipan.js", "marzipan.wasm",
              "marzipan.pack", "marzipan.opus", "music.json"}
WIDTH, HEIGHT = 640, 360
PIXELS = WIDTH * HEIGHT
TRANSFER_LIMIT = 4_000_000


def setUpModule():
    for needed in (WEB_DIR / "index.html", WEB_DIR / "marzipan.wasm", CAPTURE, HELLO_NATIVE,
                   HELLO_DIR / "index.html"):
        if not needed.exists():
            raise RuntimeError(f"{needed} is missing: build the release and web presets first")


def capture(frames, start, step, only, cwd):
    """{k: frame k's .rgba bytes} from the native capture tool run in `cwd`."""
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([str(CAPTURE.resolve()), "--frames", str(frames), "--start-tick",
                        str(start), "--tick-step", str(step), "--only",
                        ",".join(map(str, only)), "--raw", "--out", out],
                       cwd=cwd, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=600)
        return {k: (Path(out) / f"frame_{k:05d}.rgba").read_bytes() for k in only}


def words(frame):
    return struct.unpack(f"<{PIXELS}I", frame)


def font_height():
    """Rows of the font sheet (the scroller's band height), from the PNG's header."""
    header = (BUILD_DIR / "assets" / "coolepicfont.png").read_bytes()[16:24]
    return struct.unpack(">II", header)[1]


def is_plasma_step(x, y, a, b):
    """Both values plasma samples at a plasma position, their blue values one step apart
    (256 wraps to 0)."""
    if x % 4 or y % 2 or (a & 0xFFFF00FF) or (b & 0xFFFF00FF):
        return False
    return (((a >> 8) - (b >> 8)) % 256) in (1, 255)


def band_top(column, ticks, h):
    """The scroller band's top row in `column` with the native build's sine (Python's math.sin
    is the C library's)."""
    offset = int(math.sin(column / 80.0 - ticks / 400.0) * 16.0)
    return 320 - h // 2 + offset


def column_shifted(native, web, x, top, h, shift):
    """Whether `web` shows column x's band `shift` rows off its native place, all else equal.
    The one row the band uncovers shows what lies beneath it, which the native frame hides."""
    native_rows = range(top, top + h)
    web_rows = range(top + shift, top + shift + h)
    for y in range(HEIGHT):
        expected = None
        if y in web_rows:
            if y - shift in native_rows:
                expected = native[(y - shift) * WIDTH + x]
        elif y not in native_rows:
            expected = native[y * WIDTH + x]
        if expected is not None and web[y * WIDTH + x] != expected:
            return False
    return True


def classify(native, web, ticks, h):
    """Differing pixels of two frames: (total, plasma steps, scroller shifts, unexplained)."""
    n, w = words(native), words(web)
    differing = [i for i in range(PIXELS) if n[i] != w[i]]
    plasma = [i for i in differing if is_plasma_step(i % WIDTH, i // WIDTH, n[i], w[i])]
    rest = sorted(set(differing) - set(plasma))
    scroller, unexplained = 0, 0
    for x in sorted({i % WIDTH for i in rest}):
        count = sum(1 for i in rest if i % WIDTH == x)
        top = band_top(x, ticks, h)
        if any(column_shifted(n, w, x, top, h, s) for s in (-1, 1)):
            scroller += count
        else:
            unexplained += count
    return len(differing), len(plasma), scroller, unexplained


class Classification(unittest.TestCase):
    """The tolerance itself: what a last-bit sine difference may move, and nothing else."""

    def setUp(self):
        self.h, self.ticks = 20, 1234
        self.native = [self.beneath(i % WIDTH, i // WIDTH) for i in range(PIXELS)]
        for x in range(WIDTH):
            self.draw_band(self.native, x, band_top(x, self.ticks, self.h))

    @staticmethod
    def beneath(x, y):
        """Plasma dots on black, as under the band."""
        return ((x + y) % 256) << 8 if x % 4 == 0 and y % 2 == 0 else 0

    def draw_band(self, frame, x, top):
        for j in range(self.h):
            frame[(top + j) * WIDTH + x] = 0xFFFFFF00 + j if j % 3 else 0

    def pack(self, frame):
        return struct.pack(f"<{PIXELS}I", *frame)

    def test_identical_frames_have_no_difference(self):
        self.assertEqual(classify(self.pack(self.native), self.pack(self.native), self.ticks,
                                  self.h), (0, 0, 0, 0))

    def test_plasma_one_step_is_allowed_two_are_not(self):
        web = list(self.native)
        web[2 * WIDTH + 4] += 0x100
        web[4 * WIDTH + 8] = 0xFF00 if web[4 * WIDTH + 8] == 0 else web[4 * WIDTH + 8] - 0x100
        self.assertEqual(classify(self.pack(self.native), self.pack(web), self.ticks, self.h),
                         (2, 2, 0, 0))
        web[6 * WIDTH + 12] += 0x200
        self.assertEqual(classify(self.pack(self.native), self.pack(web), self.ticks, self.h)[3],
                         1)

    def test_scroller_column_one_row_off_is_allowed_two_are_not(self):
        x = 100
        top = band_top(x, self.ticks, self.h)
        for shift, allowed in ((1, True), (-1, True), (2, False)):
            web = list(self.native)
            for y in range(top, top + self.h):
                web[y * WIDTH + x] = self.beneath(x, y)
            self.draw_band(web, x, top + shift)
            total, _, scroller, unexplained = classify(self.pack(self.native), self.pack(web),
                                                       self.ticks, self.h)
            self.assertGreater(total, 0, shift)
            self.assertEqual((scroller > 0, unexplained == 0), (allowed, allowed), shift)

    def test_a_changed_scene_pixel_is_never_explained(self):
        web = list(self.native)
        web[150 * WIDTH + 301] = 0x7E610000
        self.assertEqual(classify(self.pack(self.native), self.pack(web), self.ticks, self.h),
                         (1, 0, 0, 1))


def page(server, query):
    return f"{server.url}index.html?{query}"


class FramesMatchCapture(unittest.TestCase):
    """Test mode's frames against the capture tool's for the same tick counts: 3D scenes to the
    bit, plasma and scroller within one step of what the sine feeds."""

    RUNS = [  # frames, start tick, tick step, frames compared
        (2500, 0, 16, (1, 400, 1200, 1800, 2500)),
        (300, 4294962000, 33, (300,)),  # the 32-bit tick count wraps during the run
    ]

    def test_frames(self):
        h = font_height()
        report = []
        with StaticServer(WEB_DIR) as server:
            for frames, start, step, only in self.RUNS:
                native = capture(frames, start, step, only, BUILD_DIR)
                for k in only:
                    ticks = (start + (k - 1) * step) % 2**32
                    query = f"frame={k}&start={start}&step={step}"
                    web = frame_pixels(dump_dom(page(server, query)))
                    self.assertEqual(len(web), 4 * PIXELS)
                    total, plasma, scroller, unexplained = classify(native[k], web, ticks, h)
                    report.append(f"frame {k} (tick {ticks}): {total} differing pixels "
                                  f"(plasma {plasma}, scroller {scroller}, other {unexplained})")
                    self.assertEqual(unexplained, 0, report[-1])
        print("\n".join(report))

    def test_bad_query_values_are_reported_in_the_element(self):
        with StaticServer(WEB_DIR) as server:
            for query in ("frame=0", "frame=abc", "frame=4&step=-1", "frame=4&start=4294967296",
                          "frame=1e3"):
                text = element_text(dump_dom(page(server, query)), "frame-pixels")
                self.assertTrue(text and text.startswith("error: "), query)


class BrokenPack(unittest.TestCase):
    """A pack that is truncated, corrupt or missing: one console line, and the page draws what a
    native run without assets draws."""

    def test_bad_packs_draw_without_assets(self):
        pack = (WEB_DIR / "marzipan.pack").read_bytes()
        cases = {
            "truncated": (pack[:len(pack) // 3], "marzipan.pack: truncated; drawing without "
                          "models, pictures and font"),
            "corrupt": (pack[:1000] + bytes([pack[1000] ^ 1]) + pack[1001:],
                        "marzipan.pack: checksum mismatch; drawing without models, pictures "
                        "and font"),
            "wrong_version": (pack[:8] + struct.pack("<I", 99) + pack[12:],
                              "marzipan.pack: unsupported format version; drawing without "
                              "models, pictures and font"),
            "missing": (None, "marzipan.pack: HTTP 404; drawing without models, pictures and "
                        "font"),
        }
        with tempfile.TemporaryDirectory() as empty:
            expected = capture(30, 1000, 16, (30,), empty)[30]
        for name, (content, line) in cases.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                shutil.copytree(WEB_DIR, root, dirs_exist_ok=True)
                if content is None:
                    os.remove(Path(root) / "marzipan.pack")
                else:
                    (Path(root) / "marzipan.pack").write_bytes(content)
                with StaticServer(root) as server, Browser() as browser:
                    browser.navigate(page(server, "frame=30&start=1000&step=16"))
                    browser.wait_for("window.marzipan && window.marzipan.phase === 'done'", 120)
                    web = base64.b64decode(browser.evaluate(
                        "document.getElementById('frame-pixels').textContent"))
                    self.assertEqual(web, expected)
                    pack_lines = [c for c in browser.console if "marzipan.pack" in c]
                    self.assertEqual(pack_lines, [line])


class PageInBrowser(unittest.TestCase):
    """The page as a viewer meets it: overlay, click, music, scaling, keys, transfer."""

    def setUp(self):
        self.server = StaticServer(WEB_DIR).__enter__()
        self.browser = Browser()

    def tearDown(self):
        self.browser.close()
        self.server.__exit__(None, None, None)

    def viewport(self, width, height):
        self.browser.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                          deviceScaleFactor=1, mobile=False)

    def canvas_box(self):
        return self.browser.evaluate(
            "(() => { const r = document.getElementById('screen').getBoundingClientRect();"
            " return [r.left, r.top, r.width, r.height]; })()")

    def test_click_starts_picture_and_music_together(self):
        b = self.browser
        b.navigate(page(self.server, ""))
        b.wait_for("window.marzipan && window.marzipan.phase === 'ready'", 120)
        self.assertEqual(b.evaluate("document.getElementById('overlay').textContent"),
                         "click to start")
        self.assertFalse(b.evaluate("document.getElementById('overlay').hidden"))
        self.assertEqual(b.evaluate("window.marzipan.frames"), 0)
        self.assertIsNone(b.evaluate("window.marzipan.audio"))  # no music before the click
        self.assertIsNone(b.evaluate("window.marzipan.audioContext || null"))

        b.click(400, 300)
        b.wait_for("window.marzipan.frames >= 20", 60)
        self.assertTrue(b.evaluate("document.getElementById('overlay').hidden"))
        self.assertEqual(b.evaluate("window.marzipan.audioContext.state"), "running")
        audio = b.evaluate("window.marzipan.audio")
        info = json.loads((WEB_DIR / "music.json").read_text())
        self.assertEqual(audio["gain"], 0.5)
        self.assertTrue(audio["loop"])
        self.assertAlmostEqual(audio["loopStart"], info["loopStart"], places=9)
        self.assertAlmostEqual(audio["loopEnd"], info["loopEnd"], places=9)
        self.assertGreaterEqual(audio["duration"], audio["loopEnd"])
        # Whole milliseconds since the click, growing with the frames.
        first = b.evaluate("window.marzipan.ticks")
        b.wait_for(f"window.marzipan.ticks > {first} + 100", 30)
        later = b.evaluate("window.marzipan.ticks")
        self.assertEqual(later, int(later))
        self.assertLess(later, 120_000)
        self.assertEqual(b.console, [])  # a good pack and music load without a word

    def test_canvas_is_scaled_to_fit_and_centred(self):
        """Whole multiples, pixelated, where they fit; below 1x the fraction that fits, smoothed,
        the aspect ratio kept: the whole picture inside the viewport."""
        self.browser.navigate(page(self.server, ""))
        self.browser.wait_for("window.marzipan && window.marzipan.phase === 'ready'", 120)
        for width, height, scale, box, rendering in (
                (1920, 1080, 3, [0, 0, 1920, 1080], "pixelated"),
                (1400, 800, 2, [60, 40, 1280, 720], "pixelated"),
                (1000, 700, 1, [180, 170, 640, 360], "pixelated"),
                (500, 300, 0.78125, [0, 9.375, 500, 281.25], "auto"),
                (480, 320, 0.75, [0, 25, 480, 270], "auto"),
                (560, 315, 0.875, [0, 0, 560, 315], "auto")):
            self.viewport(width, height)
            try:
                self.browser.wait_for(f"window.marzipan.scale === {scale}"
                                      f" && window.innerWidth === {width}", 10)
            except TimeoutError:
                pass  # the comparison below says what the page did instead
            self.assertEqual(self.canvas_box(), box, (width, height))
            self.assertEqual(self.browser.evaluate(
                "getComputedStyle(document.getElementById('screen')).imageRendering"),
                rendering, (width, height))

    def test_small_viewport_screenshot_holds_the_whole_picture(self):
        """At 480 x 320 the frame is shown at 3/4, from row 25 to row 294: black above and
        below, and the picture's own top and bottom rows inside."""
        b = self.browser
        self.viewport(480, 320)
        b.navigate(page(self.server, "frame=700&start=20000&step=16"))
        b.wait_for("window.marzipan && window.marzipan.phase === 'done'", 120)
        self.assertEqual(self.canvas_box(), [0, 25, 480, 270])
        shot = b.screenshot()
        out = os.environ.get("MARZIPAN_SCREENSHOT")
        if out:
            Path(out).with_name("web_480x320.png").write_bytes(shot)
        width, height, rows = read_png(shot)
        self.assertEqual((width, height), (480, 320))
        for y in list(range(0, 25)) + list(range(295, 320)):
            self.assertEqual(set(rows[y]), {(0, 0, 0)}, y)
        # The picture reaches every edge of its box: plasma in its first and last rows and
        # columns, the scroller's text in its bottom quarter.
        def lit(xs, ys):
            return sum(1 for y in ys for x in xs if rows[y][x] != (0, 0, 0))
        self.assertGreater(lit(range(480), range(25, 28)), 50)
        self.assertGreater(lit(range(480), range(292, 295)), 50)
        self.assertGreater(lit(range(0, 3), range(25, 295)), 20)
        self.assertGreater(lit(range(477, 480), range(25, 295)), 20)
        text = [sum(1 for p in rows[y] if min(p) > 200) for y in range(25, 295)]
        self.assertGreater(max(text[-70:]), 20)

    def test_f_toggles_fullscreen_and_escape_leaves_it(self):
        b = self.browser
        b.navigate(page(self.server, ""))
        b.wait_for("window.marzipan && window.marzipan.phase === 'ready'", 120)
        b.click(400, 300)
        b.wait_for("window.marzipan.phase === 'running'")
        fullscreen = "!!document.fullscreenElement"
        b.press("f", "KeyF", 70)
        b.wait_for(fullscreen, 10)
        b.press("F", "KeyF", 70)
        b.wait_for(f"!{fullscreen}", 10)
        b.press("f", "KeyF", 70)
        b.wait_for(fullscreen, 10)
        b.press("Escape", "Escape", 27)
        b.wait_for(f"!{fullscreen}", 10)
        b.press("Escape", "Escape", 27)  # not fullscreen: nothing changes, the demo runs on
        frames = b.evaluate("window.marzipan.frames")
        b.wait_for(f"window.marzipan.frames > {frames}", 10)
        self.assertFalse(b.evaluate(fullscreen))

    def test_whole_transfer_stays_under_four_megabytes(self):
        b = self.browser
        b.navigate(page(self.server, ""))
        b.wait_for("window.marzipan && window.marzipan.phase === 'ready'", 120)
        b.click(400, 300)
        b.wait_for("window.marzipan.frames >= 5", 60)
        entries = b.evaluate(
            "performance.getEntriesByType('navigation').concat("
            "performance.getEntriesByType('resource'))"
            ".map(e => [e.name.split('/').pop(), e.transferSize])")
        # The browser's own request for a favicon is not the page's.
        entries = [(name, size) for name, size in entries if name != "favicon.svg"]
        names = sorted(name.split("?")[0] for name, _ in entries)
        self.assertEqual(names, sorted(["index.html", "app.js", "marzipan.js", "marzipan.wasm",
                                        "marzipan.pack", "music.json", "marzipan.opus"]))
        total = sum(size for _, size in entries)
        print(f"transfer: {total} bytes in {len(entries)} requests")
        self.assertLess(total, TRANSFER_LIMIT)

    def test_music_loops_without_a_gap(self):
        """The decoded music around the loop's end matches it around the loop's start, to the
        sample: the seam plays the music's own continuation. Compared shifted by one sample and
        by a hundred, the same measure is far larger."""
        b = self.browser
        b.navigate(page(self.server, "frame=1"))
        b.wait_for("window.marzipan && window.marzipan.phase === 'done'", 120)
        result = b.evaluate("""(async () => {
            const info = await (await fetch('music.json')).json();
            const bytes = await (await fetch(info.file)).arrayBuffer();
            const buffer = await new OfflineAudioContext(2, 44100, 44100).decodeAudioData(bytes);
            const rate = buffer.sampleRate;
            const start = Math.round(info.loopStart * rate), end = Math.round(info.loopEnd * rate);
            const seam = (shift) => {
                let d = 0, s = 0;
                for (let c = 0; c < buffer.numberOfChannels; c++) {
                    const x = buffer.getChannelData(c);
                    for (let k = -2048; k < 2048; k++) {
                        const a = x[start + k], b = x[end + shift + k];
                        d += (a - b) ** 2; s += a * a + b * b;
                    }
                }
                return [d / s, s];
            };
            return { rate, length: buffer.length, start, end, info,
                     seam: seam(0), one: seam(1), hundred: seam(100),
                     head: Array.from(buffer.getChannelData(0).subarray(start, start + 4096)) };
        })()""", timeout=120)
        info = result["info"]
        self.assertGreaterEqual(result["length"], result["end"] + 2048)
        self.assertEqual(round((info["loopEnd"] - info["loopStart"]) * info["sampleRate"]),
                         info["samples"])
        seam, energy = result["seam"]
        self.assertGreater(energy, 1.0)  # the seam is not silence, where any gap would pass
        self.assertLess(seam, 1e-3)
        self.assertGreater(result["one"][0], 5 * seam)
        self.assertGreater(result["hundred"][0], 0.1)

        # The loop starts on the WAV's first sample.
        with wave.open(str(BUILD_DIR / "assets" / "marzipan.wav")) as wav:
            self.assertEqual(wav.getnframes(), info["samples"])
            frames = wav.readframes(4096)
        left = [s / 32768 for s in struct.unpack(f"<{2 * 4096}h", frames)[0::2]]
        error = sum((a - b) ** 2 for a, b in zip(left, result["head"]))
        power = sum(a * a for a in left)
        self.assertGreater(power, 1.0)
        self.assertLess(error / power, 1e-2)

    def test_test_mode_canvas_and_screenshot_show_the_frame(self):
        """The canvas holds frame K with bytes reordered and alpha opaque; the screenshot shows
        it at twice its size, every pixel a 2 x 2 block, centred on black."""
        b = self.browser
        self.viewport(1400, 800)
        k, start = 700, 20000
        b.navigate(page(self.server, f"frame={k}&start={start}&step=16"))
        b.wait_for("window.marzipan && window.marzipan.phase === 'done'", 120)
        frame = words(base64.b64decode(b.evaluate(
            "document.getElementById('frame-pixels').textContent")))
        self.assertEqual(frame, words(capture(k, start, 16, (k,), BUILD_DIR)[k]))
        canvas = base64.b64decode(b.evaluate("""(() => {
            const c = document.getElementById('screen');
            const bytes = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let s = '';
            for (let i = 0; i < bytes.length; i += 0x8000)
                s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
            return btoa(s);
        })()"""))
        expected = bytearray()
        for p in frame:
            expected += bytes((p >> 24, (p >> 16) & 0xFF, (p >> 8) & 0xFF, 255))
        self.assertEqual(canvas, bytes(expected))

        shot = b.screenshot()
        out = os.environ.get("MARZIPAN_SCREENSHOT")
        if out:
            Path(out).write_bytes(shot)
        width, height, rows = read_png(shot)
        self.assertEqual((width, height), (1400, 800))
        left, top = 60, 40
        wrong = 0
        for y in range(height):
            for x in range(width):
                inside = left <= x < left + 1280 and top <= y < top + 720
                if inside:
                    p = frame[((y - top) // 2) * WIDTH + (x - left) // 2]
                    want = (p >> 24, (p >> 16) & 0xFF, (p >> 8) & 0xFF)
                else:
                    want = (0, 0, 0)
                wrong += rows[y][x] != want
        self.assertEqual(wrong, 0)

    def test_timing_mode_reports_the_frame_cost(self):
        b = self.browser
        b.navigate(page(self.server, "bench=5&start=100"))
        b.wait_for("window.marzipan && window.marzipan.phase === 'done'", 120)
        cost = json.loads(b.evaluate("document.getElementById('frame-cost').textContent"))
        self.assertEqual(cost["frames"], 5)
        self.assertGreater(cost["median_ms"], 0)


class OutputFolder(unittest.TestCase):
    """The page folder as a web host gets it: only the page's files, every request answered,
    and a page opened from a file that says how to serve it."""

    def test_folder_holds_only_what_a_host_serves(self):
        self.assertEqual({p.name for p in WEB_DIR.iterdir()}, PAGE_FILES)
        self.assertTrue(all(p.is_file() for p in WEB_DIR.iterdir()))

    def test_every_request_of_a_visit_is_answered(self):
        with StaticServer(WEB_DIR) as server, Browser() as b:
            b.navigate(page(server, ""))
            b.wait_for("window.marzipan && window.marzipan.phase === 'ready'", 120)
            b.click(400, 300)
            b.wait_for("window.marzipan.frames >= 5", 60)
            icon = b.evaluate("document.querySelector('link[rel=icon]').href")
            b.evaluate(f"fetch({json.dumps(icon)}).then(r => r.status)")
            requests = list(server.requests)
        failed = [(path, status) for path, status in requests if status != 200]
        self.assertEqual(failed, [])
        self.assertIn("/favicon.svg", [path for path, _ in requests])

    def test_page_opened_from_a_file_says_to_serve_it(self):
        with Browser() as b:
            b.navigate((WEB_DIR / "index.html").resolve().as_uri())
            b.wait_for("window.marzipan && window.marzipan.phase === 'error'", 60)
            text = b.evaluate("document.getElementById('overlay').textContent")
        self.assertNotIn("\n", text)
        self.assertTrue(text.startswith("open this page over HTTP: python3 -m http.server "
                                        "--bind 127.0.0.1 -d "), text)
        self.assertIn(str(WEB_DIR.resolve()), text)


class BoundedCounts(unittest.TestCase):
    """Test and timing modes draw at most MAX_FRAMES frames; beyond, or with values out of
    range, one line of error and no drawing."""

    def test_counts_beyond_the_maximum_are_refused(self):
        cases = [  # query, words the one line must hold
            ("frame=4294967295", f"from 1 to {MAX_FRAMES}"),
            (f"frame={MAX_FRAMES + 1}", f"from 1 to {MAX_FRAMES}"),
            (f"bench={MAX_FRAMES + 1}&start=5", f"from 1 to {MAX_FRAMES}"),
            ("bench=99999999999", f"from 1 to {MAX_FRAMES}"),
            ("frame=5&fps=0", "fps must be"),
            ("frame=5&fps=1001", "fps must be"),
            ("frame=5&from=4294967296", "fps must be"),
            ("frame=5&fps=30&step=16", "not both"),
        ]
        with StaticServer(WEB_DIR) as server:
            for query, words in cases:
                mode = "frame-cost" if query.startswith("bench") else "frame-pixels"
                dom = dump_dom(page(server, query))
                text = element_text(dom, mode)
                self.assertTrue(text and text.startswith("error: "), query)
                self.assertIn(words, text, query)
                self.assertNotIn("\n", text, query)
                # Refused before any drawing: the module is not even fetched.
                self.assertNotIn("marzipan.wasm", [p for p, _ in server.requests], query)

    def test_the_maximum_itself_is_accepted(self):
        with StaticServer(HELLO_DIR) as server:
            dom = dump_dom(page(server, f"frame={MAX_FRAMES}&fps=1000&from=0"),
                           budget_ms=600000, timeout=600)
        self.assertEqual(len(frame_pixels(dom)), 4 * PIXELS)


class InStep(unittest.TestCase):
    """The page in step with the clock: frame k of a recording at F fps from S ms shows the
    moment S / 1000 + k / F, whatever F: ticks = floor(1000 t), step = floor(60 t)."""

    def test_recording_frames_show_the_capture_frame_of_their_step(self):
        h = font_height()
        cases = [  # frames, fps, from (ms), the moment of the last: ticks, step
            (3, 30, 30000, 30066, 1804),  # 30 + 2/30 s
            (10, 144, 0, 62, 3),          # 9/144 s: steps shown twice or thrice
            (61, 60, 1000, 2000, 120),    # 60 fps: one step per frame
        ]
        with StaticServer(WEB_DIR) as server, Browser() as b:
            for frames, fps, start, ticks, step in cases:
                b.navigate(page(server, f"frame={frames}&fps={fps}&from={start}"))
                b.wait_for("window.marzipan && window.marzipan.phase === 'done'", 120)
                self.assertEqual(b.evaluate("[window.marzipan.ticks, window.marzipan.step]"),
                                 [ticks, step], (frames, fps, start))
                web = base64.b64decode(b.evaluate(
                    "document.getElementById('frame-pixels').textContent"))
                # The frame loop's frame step + 1, drawn at that tick count.
                native = capture(step + 1, ticks, 0, (step + 1,), BUILD_DIR)[step + 1]
                total, plasma, scroller, unexplained = classify(native, web, ticks, h)
                self.assertEqual(unexplained, 0, (frames, fps, start, total, plasma, scroller))

    def test_running_page_follows_the_clock_not_the_frames(self):
        with StaticServer(WEB_DIR) as server, Browser() as b:
            b.navigate(page(server, ""))
            b.wait_for("window.marzipan && window.marzipan.phase === 'ready'", 120)
            b.click(400, 300)
            b.wait_for("window.marzipan.frames >= 30", 60)
            for _ in range(5):
                ticks, step = b.evaluate("[window.marzipan.ticks, window.marzipan.step]")
                # floor(60 t) for a t with floor(1000 t) = ticks.
                self.assertIn(step, (ticks * 60 // 1000, (ticks + 1) * 60 // 1000), ticks)
                b.wait_for(f"window.marzipan.ticks > {ticks} + 200", 30)


def hello_native(frames, mode, a, b, out_dir):
    """Frame `frames` of hello_web_native (its picture beside it, as on the page)."""
    out = Path(out_dir) / f"hello_{mode}_{frames}_{a}_{b}.rgba"
    subprocess.run([str(HELLO_NATIVE.resolve()), "first_program.png", str(out), str(frames),
                    mode, str(a), str(b)], cwd=SOURCE_DIR / "docs", check=True, timeout=300)
    return out.read_bytes()


class HelloWebApp(unittest.TestCase):
    """An app of the tests' own, built with marzipan_add_web_app as a user's would be: its page's
    frames equal the same draw function's native frames, bit for bit."""

    CASES = [  # query, native mode and its two numbers, frames
        ("frame=90&fps=30&from=1500", "recording", 1500, 30, 90),
        ("frame=10&fps=144&from=0", "recording", 0, 144, 10),
        ("frame=50&start=4294967000&step=33", "ticks", 4294967000, 33, 50),  # ticks wrap
        ("frame=1", "ticks", 0, 16, 1),
    ]

    def test_page_frames_equal_native_frames(self):
        self.check_page(HELLO_DIR, self.CASES)

    def test_installed_package_page_equals_native_frames(self):
        self.assertTrue((CONSUMER_PAGE / "hello.wasm").exists(), CONSUMER_PAGE)
        self.check_page(CONSUMER_PAGE, self.CASES[:2])

    def check_page(self, root, cases):
        with StaticServer(root) as server, Browser() as b, \
                tempfile.TemporaryDirectory() as out:
            for query, mode, x, y, frames in cases:
                b.navigate(page(server, query))
                b.wait_for("window.marzipan && window.marzipan.phase === 'done'", 120)
                web = base64.b64decode(b.evaluate(
                    "document.getElementById('frame-pixels').textContent"))
                native = hello_native(frames, mode, x, y, out)
                self.assertEqual(len(web), 4 * PIXELS, query)
                differing = sum(1 for p, q in zip(words(web), words(native)) if p != q)
                self.assertEqual(differing, 0, query)
            self.assertEqual(b.evaluate("document.title"), "hello_web")
            self.assertEqual(b.console, [])

    def test_native_frame_shows_the_picture(self):
        """The picture asset is there to be drawn: without it the frame differs."""
        with tempfile.TemporaryDirectory() as out:
            missing = out + "/missing.png"
            subprocess.run([str(HELLO_NATIVE.resolve()), missing, out + "/none.rgba", "1",
                            "ticks", "0", "16"], check=True, timeout=300)
            self.assertNotEqual(Path(out + "/none.rgba").read_bytes(),
                                hello_native(1, "ticks", 0, 16, out))

    def test_running_page_shows_the_clocks_moment(self):
        """Clicked and running: the canvas at any moment holds the native frame for the
        ticks, step and index the page drew it with, the step in step with the ticks."""
        with StaticServer(HELLO_DIR) as server, Browser() as b, \
                tempfile.TemporaryDirectory() as out:
            b.navigate(page(server, ""))
            b.wait_for("window.marzipan && window.marzipan.phase === 'ready'", 60)
            b.click(400, 300)
            for wait in (10, 40):
                b.wait_for(f"window.marzipan.frames >= {wait}", 60)
                # One evaluation: no frame is drawn between reading the state and the canvas.
                ticks, step, frames, canvas = b.evaluate("""(() => {
                    const m = window.marzipan, c = document.getElementById('screen');
                    const bytes = c.getContext('2d').getImageData(0, 0, 640, 360).data;
                    let s = '';
                    for (let i = 0; i < bytes.length; i += 0x8000)
                        s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
                    return [m.ticks, m.step, m.frames, btoa(s)];
                })()""")
                self.assertIn(step, (ticks * 60 // 1000, (ticks + 1) * 60 // 1000), ticks)
                native = words(hello_native(frames - 1, "at", ticks, step, out))
                expected = bytearray()
                for p in native:
                    expected += bytes((p >> 24, (p >> 16) & 0xFF, (p >> 8) & 0xFF, 255))
                self.assertEqual(base64.b64decode(canvas), bytes(expected), (ticks, step))

    def test_app_that_cannot_start_says_so(self):
        """init returns false: one console line from app_run, the overlay says the app could
        not be loaded, the test mode writes one line of error, and nothing is drawn."""
        with StaticServer(TEST_PAGES / "fail_web") as server, Browser() as b:
            b.navigate(page(server, ""))
            b.wait_for("window.marzipan && window.marzipan.phase === 'error'", 60)
            self.assertEqual(b.evaluate("document.getElementById('overlay').textContent"),
                             "the app could not be loaded")
            self.assertEqual(b.console, ["fail_web: could not start",
                                         "app: the app did not start"])
            b.navigate(page(server, "frame=3"))
            b.wait_for("window.marzipan && window.marzipan.phase === 'error'", 60)
            self.assertEqual(b.evaluate("document.getElementById('frame-pixels').textContent"),
                             "error: the app did not start")
            self.assertEqual(b.evaluate("window.marzipan.frames"), 0)

    def test_folder_is_the_function_output(self):
        self.assertEqual({p.name for p in HELLO_DIR.iterdir()},
                         {"index.html", "app.js", "favicon.svg", "hello_web.js",
                          "hello_web.wasm", "first_program.png"})


if __name__ == "__main__":
    unittest.main(verbosity=2)
