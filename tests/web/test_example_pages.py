#!/usr/bin/env python3
"""The examples' pages (the web build's examples/ folder) where a viewer meets them: served over
HTTP on 127.0.0.1 in headless Chromium, against the native example programs themselves: their
frames from --png and from lossless recordings, their music from those recordings.

Environment: MARZIPAN_EXAMPLE_PAGES (the web build's examples directory), MARZIPAN_BUILD_DIR (a
native build with examples/hello_app and its assets); optionally MARZIPAN_SCREENSHOT, where the
running page's screenshot is left."""

import base64
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import wave
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from browser import Browser, StaticServer, read_png  # noqa

EXAMPLE_PAGES = Path(os.environ.get("MARZIPAN_EXAMPLE_PAGES", "build-web/examples"))
BUILD_DIR = Path(os.environ.get("MARZIPAN_BUILD_DIR", "build"))
HELLO_APP = BUILD_DIR / "examples" / "hello_app"
HELLO_APP_PAGE = EXAMPLE_PAGES / "hello_app"
WIDTH, HEIGHT = 640, 360
PIXELS = WIDTH * HEIGHT
RATE = 44100

# The page's canvas and frame-pixels as RGB bytes.
CANVAS_RGB = """(() => {
    const c = document.getElementById('screen');
    const bytes = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
        s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
})()"""


def setUpModule():
    for needed in (HELLO_APP, HELLO_APP_PAGE / "index.html"):
        if not needed.exists():
            raise RuntimeError(f"{needed} is missing: build the release and web presets first")


def run(command, cwd):
    return subprocess.run(command, cwd=cwd, check=True, capture_output=True, timeout=600).stdout


def rgb_of_words(data):
    """RGB bytes of a frame of little-endian 0xRRGGBBAA words (the page's frame-pixels)."""
    out = bytearray(3 * (len(data) // 4))
    out[0::3], out[1::3], out[2::3] = data[3::4], data[2::4], data[1::4]
    return bytes(out)


def rgb_of_rgba(data):
    out = bytearray(3 * (len(data) // 4))
    out[0::3], out[1::3], out[2::3] = data[0::4], data[1::4], data[2::4]
    return bytes(out)


def decoded_frames(path, cwd):
    """Every picture of a PNG or a video as RGB bytes, through FFmpeg."""
    raw = run(["ffmpeg", "-nostdin", "-v", "error", "-i", str(path), "-f", "rawvideo",
               "-pix_fmt", "rgba", "-"], cwd)
    size = 4 * PIXELS
    return [rgb_of_rgba(raw[i:i + size]) for i in range(0, len(raw), size)]


def differing(a, b):
    return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])


def moment_of_frame(from_ms, k, fps):
    """(ticks, step) of frame k (from 0) of a recording at fps from from_ms: the app's clock."""
    return (from_ms + 1000 * k // fps) % 2**32, 3 * (from_ms * fps + 1000 * k) // (50 * fps)


def page(server, query=""):
    return f"{server.url}index.html?{query}"


class HelloAppPage(unittest.TestCase):
    """examples/hello_app.cpp on its page: the native program's frames and music."""

    def setUp(self):
        self.server = StaticServer(HELLO_APP_PAGE).__enter__()
        self.browser = Browser()
        self.work = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.browser.close()
        self.server.__exit__(None, None, None)
        self.work.cleanup()

    def page_frame(self, query):
        """frame-pixels of the test mode as RGB, and the page's (ticks, step) for it."""
        b = self.browser
        b.navigate(page(self.server, query))
        b.wait_for("window.marzipan && window.marzipan.phase === 'done'", 120)
        text = b.evaluate("document.getElementById('frame-pixels').textContent")
        self.assertFalse(text.startswith("error"), (query, text))
        web = base64.b64decode(text)
        self.assertEqual(len(web), 4 * PIXELS, query)
        moment = tuple(b.evaluate("[window.marzipan.ticks, window.marzipan.step]"))
        return rgb_of_words(web), moment

    def native_png(self, ticks):
        out = Path(self.work.name) / f"hello_{ticks}.png"
        run([str(HELLO_APP.resolve()), "--png", str(out), "--ticks", str(ticks)], self.work.name)
        return decoded_frames(out, self.work.name)[0]

    def test_frames_equal_native_pngs(self):
        """Frame K of a recording at F fps from S ms on the page against `hello_app --png
        --ticks T` for the same whole-millisecond moment T = S + 1000 (K-1) / F."""
        cases = [  # frame, fps, from (ms), the moment in ms
            (1, 60, 0, 0),
            (31, 60, 1000, 1500),
            (5, 40, 61134, 61234),       # past the music's first loop
            (3, 1000, 3599998, 3600000),  # the latest moment --png draws
        ]
        frames = []
        for k, fps, start, ms in cases:
            query = f"frame={k}&fps={fps}&from={start}"
            web, moment = self.page_frame(query)
            self.assertEqual(moment, (ms, 3 * ms // 50), query)
            native = self.native_png(ms)
            self.assertEqual(differing(web, native), 0, query)
            frames.append(native)
        self.assertEqual(len(set(frames)), len(cases))  # the moments show different pictures

    def test_frames_equal_a_lossless_recording(self):
        """The frames of `hello_app --video x.mkv --lossless --scale 1 --fps F --from S`
        against the page's frames of the same recording, moments between milliseconds and
        across the tick count's wrap at 2^32 ms included."""
        cases = [  # fps, from (seconds), frames recorded, frames compared (from 0)
            (30, "1.5", 40, (0, 13, 39)),
            (144, "0", 12, (1, 5, 11)),
            (25, "4294967.25", 4, (0, 1, 2, 3)),  # ticks 4294967250, 4294967290, 34, 74
        ]
        for fps, start, count, compared in cases:
            video = Path(self.work.name) / f"hello_{fps}.mkv"
            run([str(HELLO_APP.resolve()), "--video", str(video), "--lossless", "--no-audio",
                 "--scale", "1", "--fps", str(fps), "--from", start, "--frames", str(count)],
                self.work.name)
            native = decoded_frames(video, self.work.name)
            self.assertEqual(len(native), count)
            from_ms = round(float(start) * 1000)
            for k in compared:
                query = f"frame={k + 1}&fps={fps}&from={from_ms}"
                web, moment = self.page_frame(query)
                self.assertEqual(moment, moment_of_frame(from_ms, k, fps), query)
                self.assertEqual(differing(web, native[k]), 0, query)

    def test_running_page_plays_hello_apps_music_and_draws_its_frames(self):
        """Clicked: music at half gain, looped over the whole WAV hello_app plays; the canvas
        at a moment whose step the native --ticks draws equals hello_app's PNG for it."""
        b = self.browser
        b.navigate(page(self.server))
        b.wait_for("window.marzipan && window.marzipan.phase === 'ready'", 120)
        self.assertEqual(b.evaluate("document.title"), "hello_app")
        b.click(400, 300)
        b.wait_for("window.marzipan.frames >= 10", 60)
        audio = b.evaluate("window.marzipan.audio")
        info = json.loads((HELLO_APP_PAGE / "music.json").read_text())
        with wave.open(str(BUILD_DIR / "assets" / "marzipan.wav")) as wav:
            samples, rate = wav.getnframes(), wav.getframerate()
        self.assertEqual((info["samples"], info["sampleRate"]), (samples, rate))
        self.assertEqual((audio["gain"], audio["loop"]), (0.5, True))
        self.assertAlmostEqual(audio["loopStart"], info["loopStart"], places=9)
        self.assertAlmostEqual(audio["loopEnd"] - audio["loopStart"], samples / rate, places=6)

        # The step of a frame drawn at t is floor(60 t); --ticks T draws floor(60 T / 1000),
        # the same for all but a few moments in each second: look until one shows.
        compared = 0
        for _ in range(10):
            ticks, step, canvas = b.evaluate(f"""(() => [window.marzipan.ticks,
                window.marzipan.step, {CANVAS_RGB}])()""")
            if step == ticks * 60 // 1000:
                web = rgb_of_rgba(base64.b64decode(canvas))
                self.assertEqual(differing(web, self.native_png(ticks)), 0, ticks)
                compared += 1
                if compared == 2:
                    break
            b.wait_for(f"window.marzipan.ticks > {ticks} + 150", 30)
        self.assertEqual(compared, 2)

        shot = b.screenshot()
        out = os.environ.get("MARZIPAN_SCREENSHOT")
        if out:
            Path(out).write_bytes(shot)
        width, height, rows = read_png(shot)
        colours = {p for row in rows for p in row}
        for colour in ((0x1B, 0x10, 0x30), (0xFF, 0xB3, 0x47), (0xFF, 0x8F, 0xB1)):
            self.assertIn(colour, colours)  # background and both discs' colours on screen
        self.assertEqual(b.console, [])

    def test_music_is_what_hello_app_records(self):
        """The page's decoded music at the gain it plays it, against the PCM of hello_app's own
        lossless recording from the same moment (its music at half volume), in the first
        second and across the loop's end; the same comparison half a second off fails."""
        b = self.browser
        b.navigate(page(self.server, "frame=1"))
        b.wait_for("window.marzipan && window.marzipan.phase === 'done'", 120)
        b.evaluate("""(async () => {
            const info = await (await fetch('music.json')).json();
            const bytes = await (await fetch(info.file)).arrayBuffer();
            const buffer = await new OfflineAudioContext(2, 44100, 44100).decodeAudioData(bytes);
            const start = Math.round(info.loopStart * buffer.sampleRate);
            // Music sample m of channel c, as the looping source plays it.
            window.musicAt = (c, m, n) => {
                const x = buffer.getChannelData(c), out = new Float32Array(n);
                for (let i = 0; i < n; i++) out[i] = x[start + (m + i) % info.samples];
                let s = '';
                const u8 = new Uint8Array(out.buffer);
                for (let i = 0; i < u8.length; i += 0x8000)
                    s += String.fromCharCode.apply(null, u8.subarray(i, i + 0x8000));
                return btoa(s);
            };
            return buffer.sampleRate;
        })()""", timeout=120)
        samples = json.loads((HELLO_APP_PAGE / "music.json").read_text())["samples"]
        loop_ms = samples * 1000 // RATE
        length = RATE // 2
        for from_ms in (0, 1500, loop_ms - 200):  # the last wraps to the loop's start
            video = Path(self.work.name) / f"music_{from_ms}.mkv"
            run([str(HELLO_APP.resolve()), "--video", str(video), "--lossless", "--scale", "1",
                 "--fps", "10", "--from", f"{from_ms / 1000:.3f}", "--seconds", "0.6"],
                self.work.name)
            pcm = run(["ffmpeg", "-nostdin", "-v", "error", "-i", str(video), "-map", "0:a",
                       "-f", "s16le", "-acodec", "pcm_s16le", "-"], self.work.name)
            recorded = struct.unpack(f"<{len(pcm) // 2}h", pcm)
            self.assertGreaterEqual(len(recorded), 2 * length)
            first = from_ms * RATE // 1000
            for c in (0, 1):
                native = [s / 32768 for s in recorded[c:2 * length:2]]
                power = sum(a * a for a in native)
                self.assertGreater(power, 1.0, (from_ms, c))  # music, not silence

                def error(offset):
                    played = struct.unpack(f"<{length}f", base64.b64decode(b.evaluate(
                        f"window.musicAt({c}, {first + offset}, {length})")))
                    return sum((a - 0.5 * p) ** 2 for a, p in zip(native, played)) / power

                aligned, off = error(0), error(RATE // 2)
                self.assertLess(aligned, 1e-2, (from_ms, c, aligned))
                self.assertGreater(off, 0.5, (from_ms, c, off))

    def test_folder_holds_only_what_a_host_serves(self):
        names = {p.name for p in HELLO_APP_PAGE.iterdir()}
        self.assertEqual(names, {"index.html", "app.js", "favicon.svg", "hello_app.js",
                                 "hello_app.wasm", "marzipan.opus", "music.json"})
        self.assertTrue(all(p.is_file() for p in HELLO_APP_PAGE.iterdir()))
        b = self.browser
        b.navigate(page(self.server))
        b.wait_for("window.marzipan && window.marzipan.phase === 'ready'", 120)
        b.click(400, 300)
        b.wait_for("window.marzipan.frames >= 5", 60)
        icon = b.evaluate("document.querySelector('link[rel=icon]').href")
        b.evaluate(f"fetch({json.dumps(icon)}).then(r => r.status)")
        requests = list(self.server.requests)
        # 304: the browser revalidated what it holds, as it does for files only just written.
        self.assertEqual([r for r in requests if r[1] not in (200, 304)], [])
        fetched = {path.split("?")[0].lstrip("/") for path, _ in requests}
        self.assertEqual(fetched - {""}, names)  # every file is used


if __name__ == "__main__":
    unittest.main(verbosity=2)
