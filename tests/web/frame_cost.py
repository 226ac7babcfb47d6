#!/usr/bin/env python3
"""The frame function's cost in the browser against the native build's on one thread (the page
draws on one), measured in one run: the page's timing mode (performance.now() around each call,
median over the frames) in headless Chromium and the native frame_cost_native over the same
tick counts, alternately, ROUNDS times (5 unless the environment says otherwise). The page's
copy of each frame to the canvas is timed apart and reported beside it.
A measurement to read, not a test: wall times on a shared machine vary.

    MARZIPAN_WEB_DIR=build-web/web MARZIPAN_BUILD_DIR=build tests/web/frame_cost.py [FRAMES]"""

import json
import os
import statistics
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from browser import Browser, StaticServer  # noqa

WEB_DIR = Path(os.environ.get("MARZIPAN_WEB_DIR", "build-web/web"))
BUILD_DIR = Path(os.environ.get("MARZIPAN_BUILD_DIR", "build"))
NATIVE = BUILD_DIR / "tests" / "frame_cost_native"
ROUNDS = int(os.environ.get("ROUNDS", "5"))
START, STEP = 1000, 16


def main():
    frames = int(sys.argv[1]) if len(sys.argv) > 1 else 600
    browser, native, present = [], [], []
    with StaticServer(WEB_DIR) as server:
        url = f"{server.url}index.html?bench={frames}&start={START}&step={STEP}"
        for _ in range(ROUNDS):
            out = subprocess.run([str(NATIVE.resolve()), str(frames), str(START), str(STEP)],
                                 cwd=BUILD_DIR, check=True, capture_output=True, text=True)
            native.append(json.loads(out.stdout.strip().splitlines()[-1])["median_ms"])
            # Over the DevTools protocol, not --virtual-time-budget: under virtual time the
            # page's clock stands still while it computes.
            with Browser() as page:
                page.navigate(url)
                page.wait_for("window.marzipan && window.marzipan.phase === 'done'", 600)
                cost = json.loads(page.evaluate(
                    "document.getElementById('frame-cost').textContent"))
            browser.append(cost["median_ms"])
            present.append(cost["present_ms"])
    b, n = statistics.median(browser), statistics.median(native)
    print(f"frames per run: {frames}, rounds: {ROUNDS}")
    print(f"browser median per round (ms): {', '.join(f'{v:.3f}' for v in browser)}")
    print(f"native median per round (ms):  {', '.join(f'{v:.3f}' for v in native)}")
    print(f"median of rounds: browser {b:.3f} ms, native on one thread {n:.3f} ms, "
          f"ratio {b / n:.2f}")
    print(f"the page's copy to the canvas, besides: {statistics.median(present):.3f} ms")
    # The quietest round of each side: the least disturbed by other work on the machine.
    print(f"best round: browser {min(browser):.3f} ms, native {min(native):.3f} ms, "
          f"ratio {min(browser) / min(native):.2f}")


if __name__ == "__main__":
    main()
