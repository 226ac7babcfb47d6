// The page of an app built with marzipan_add_web_app: runs its WebAssembly build, shows each
// frame on a 640 x 360 canvas fitted to the window (page_scale.h) and centred on black, and plays
// its music looped.
//
// The page's body names the app's assets (data-assets, separated by spaces), fetched into the
// program's file system before main runs, and its music (data-music, the JSON file that
// encode_music.cmake writes), if any.
//
// Modes, chosen by the query string:
// - none: a "click to start" overlay; the click starts picture and music together. Frames are
//   driven by requestAnimationFrame, in step with the clock: t is the time since the first
//   frame, ticks = floor(1000 t) and step = floor(60 t) (app_clock.h). F toggles fullscreen,
//   Escape leaves it.
// - ?frame=K&start=T&step=D (test mode): draws frames 1..K with tick counts T + (k - 1) * D
//   modulo 2^32 and one step per frame (T defaults to 0, D to 16, as for the capture tool's
//   frame files), without sound or overlay, shows frame K and writes its 230,400 pixels into
//   the text of #frame-pixels: base64 of the little-endian 0xRRGGBBAA words.
// - ?frame=K&fps=F&from=S: the same for frames 1..K of a recording at F frames per second that
//   starts S milliseconds in (in step: frame k is the moment S / 1000 + (k - 1) / F).
// - ?bench=N with either pair: the same frames 1..N, each call of the frame function and each
//   copy to the canvas timed with performance.now(); #frame-cost gets {"frames", "median_ms",
//   "mean_ms", "present_ms"} as JSON.
// K and N are at most MAX_FRAMES. A bad value writes one line, "error: ...", into the element.
'use strict';

(() => {
    const WIDTH = 640;
    const HEIGHT = 360;
    const FRAME_BYTES = WIDTH * HEIGHT * 4;
    const MUSIC_GAIN = 0.5;
    const MUSIC_RATE = 48000;  // Opus decodes at 48 kHz
    const MAX_U32 = 4294967295;
    const MAX_FRAMES = 36000;  // ten minutes at 60 frames per second
    const MAX_FPS = 1000;

    const canvas = document.getElementById('screen');
    const context2d = canvas.getContext('2d');
    const overlay = document.getElementById('overlay');
    const assets = (document.body.dataset.assets || '').split(' ').filter((name) => name);

    // What the page is doing, for anyone inspecting it (the tests do).
    const state = (window.marzipan = {
        phase: 'loading', frames: 0, ticks: 0, step: 0, audio: null, scale: 1,
    });
    let module = null;

    // The canvas at the scale the platform's rule gives for this window (page_scale.h).
    function fit() {
        if (!module) return;
        const ratio = window.devicePixelRatio || 1;
        const scale = module._web_scale(window.innerWidth, window.innerHeight, ratio);
        canvas.style.width = `${(WIDTH * scale) / ratio}px`;
        canvas.style.height = `${(HEIGHT * scale) / ratio}px`;
        const whole = scale >= 1 && Number.isInteger(scale);
        canvas.style.imageRendering = whole ? 'pixelated' : 'auto';
        state.scale = scale;
    }

    async function fetchBytes(url) {
        const response = await fetch(url);
        if (!response.ok) throw new Error(`HTTP ${response.status}`);
        return new Uint8Array(await response.arrayBuffer());
    }

    // The module with the app's assets in its file system beside the program, and main run.
    // An asset that cannot be fetched is left out; the app hears why from app_web_asset_error.
    async function loadApp() {
        const [instance, files] = await Promise.all([
            createMarzipanApp(),
            Promise.all(assets.map((name) => fetchBytes(name).then(
                (bytes) => ({ name, bytes }), (error) => ({ name, error: error.message })))),
        ]);
        instance.assetErrors = {};
        for (const file of files) {
            if (file.bytes) instance.FS.writeFile(file.name, file.bytes);
            else instance.assetErrors[file.name] = file.error;
        }
        instance.callMain([]);
        if (!instance._web_started()) throw new Error('the app did not start');
        module = instance;
        fit();
        return instance;
    }

    function present() {
        const at = module._web_canvas() >>> 0;
        const bytes = new Uint8ClampedArray(module.HEAPU8.buffer, at, FRAME_BYTES);
        context2d.putImageData(new ImageData(bytes, WIDTH, HEIGHT), 0, 0);
    }

    function toBase64(bytes) {
        let binary = '';
        for (let i = 0; i < bytes.length; i += 0x8000)
            binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(binary);
    }

    function median(values) {
        const sorted = values.slice().sort((a, b) => a - b);
        const middle = sorted.length >> 1;
        return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }

    // A whole number from min to max in plain decimal digits, the fallback when absent, or null.
    function parseWhole(params, name, min, max, fallback) {
        const text = params.get(name);
        if (text === null) return fallback;
        if (!/^[0-9]{1,10}$/.test(text)) return null;
        const n = Number(text);
        return n >= min && n <= max ? n : null;
    }

    // The frames a test-mode or timing-mode query asks for: {count, frame(k)} or {error}.
    function framesOf(params, mode) {
        const inStep = params.has('fps') || params.has('from');
        const perFrame = params.has('start') || params.has('step');
        const count = parseWhole(params, mode, 1, MAX_FRAMES, null);
        if (count === null)
            return { error: `${mode} must be a whole number from 1 to ${MAX_FRAMES}` };
        if (inStep && perFrame)
            return { error: 'give start and step, or fps and from, not both' };
        if (inStep) {
            const fps = parseWhole(params, 'fps', 1, MAX_FPS, 60);
            const from = parseWhole(params, 'from', 0, MAX_U32, 0);
            if (fps === null || from === null) {
                return { error: `fps must be a whole number from 1 to ${MAX_FPS}, from one ` +
                                `from 0 to ${MAX_U32}` };
            }
            return { count, frame: (k) => module._web_frame_of_recording(from, k - 1, fps) };
        }
        const start = parseWhole(params, 'start', 0, MAX_U32, 0);
        const step = parseWhole(params, 'step', 0, MAX_U32, 16);
        if (start === null || step === null)
            return { error: `start and step must be whole numbers from 0 to ${MAX_U32}` };
        return {
            count,
            frame: (k) => module._web_frame_ticks(Number((BigInt(start) + BigInt(k - 1) *
                                                          BigInt(step)) % 4294967296n)),
        };
    }

    async function runHeadless(params, mode) {
        overlay.hidden = true;
        const target = document.getElementById(mode === 'frame' ? 'frame-pixels' : 'frame-cost');
        const run = framesOf(params, mode);
        if (run.error) {
            target.textContent = `error: ${run.error}`;
            state.phase = 'error';
            return;
        }
        try {
            await loadApp();
        } catch (error) {
            target.textContent = `error: ${error.message || error}`;
            state.phase = 'error';
            return;
        }
        state.phase = mode;
        const times = [];
        const presents = [];
        let at = 0;
        for (let k = 1; k <= run.count; k++) {
            const before = performance.now();
            at = run.frame(k) >>> 0;
            const drawn = performance.now();
            times.push(drawn - before);
            if (mode === 'bench') {
                present();
                presents.push(performance.now() - drawn);
            }
            state.frames = k;
        }
        present();
        // A uint32_t comes out of the module as a signed 32-bit number.
        state.ticks = module._web_last_ticks() >>> 0;
        state.step = module._web_last_step();
        if (mode === 'frame') {
            target.textContent = toBase64(module.HEAPU8.subarray(at, at + FRAME_BYTES));
        } else {
            const mean = times.reduce((a, b) => a + b, 0) / times.length;
            target.textContent = JSON.stringify({
                frames: run.count, median_ms: median(times), mean_ms: mean,
                present_ms: median(presents),
            });
        }
        state.phase = 'done';
    }

    // The music, decoded, with its loop points in seconds; null (after one line in the console)
    // when it cannot be had: the app then runs in silence. It decodes in an offline context,
    // which needs no click; the buffer then plays in the context the click makes.
    async function loadMusic() {
        try {
            const url = document.body.dataset.music;
            const response = await fetch(url);
            if (!response.ok) throw new Error(`${url}: HTTP ${response.status}`);
            const info = await response.json();
            const bytes = await fetchBytes(info.file);
            const decoder = new OfflineAudioContext(2, 1, MUSIC_RATE);
            const buffer = await decoder.decodeAudioData(bytes.buffer);
            return { buffer, loopStart: info.loopStart, loopEnd: info.loopEnd };
        } catch (error) {
            console.log(`music: ${error.message || error}; playing without sound`);
            return null;
        }
    }

    // Loops the music between its loop points, from the start of the loop, at half gain.
    function startMusic(audio, music) {
        const gain = audio.createGain();
        gain.gain.value = MUSIC_GAIN;
        gain.connect(audio.destination);
        const source = audio.createBufferSource();
        source.buffer = music.buffer;
        source.loop = true;
        source.loopStart = music.loopStart;
        source.loopEnd = music.loopEnd;
        source.connect(gain);
        source.start(0, music.loopStart);
        state.audio = {
            gain: gain.gain.value, loop: source.loop, loopStart: source.loopStart,
            loopEnd: source.loopEnd, duration: music.buffer.duration,
            sampleRate: music.buffer.sampleRate,
        };
    }

    function toggleFullscreen() {
        if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
        else document.documentElement.requestFullscreen().catch(() => {});
    }

    function runInteractive() {
        const withMusic = document.body.dataset.music && window.OfflineAudioContext;
        const loading = Promise.all([loadApp(), withMusic ? loadMusic() : null]);
        loading.then(() => {
            if (state.phase === 'loading') {
                state.phase = 'ready';
                overlay.textContent = 'click to start';
            }
        }, (error) => {
            state.phase = 'error';
            overlay.textContent = 'the app could not be loaded';
            console.log(`app: ${error.message || error}`);
        });

        overlay.addEventListener('click', async () => {
            if (state.phase !== 'ready' && state.phase !== 'loading') return;
            state.phase = 'starting';
            // Made inside the click, as browsers require before they play sound.
            const AudioContextClass = window.AudioContext || window.webkitAudioContext;
            const audio = AudioContextClass ? new AudioContextClass() : null;
            state.audioContext = audio;
            let music;
            try {
                [, music] = await loading;
            } catch (error) {
                return;  // already reported on the overlay
            }
            overlay.hidden = true;
            if (audio && music) startMusic(audio, music);
            state.phase = 'running';
            let origin = null;
            const frame = (now) => {
                if (origin === null) origin = now;
                module._web_frame_at(Math.floor((now - origin) * 1000));
                present();
                state.ticks = module._web_last_ticks() >>> 0;
                state.step = module._web_last_step();
                state.frames++;
                requestAnimationFrame(frame);
            };
            requestAnimationFrame(frame);
        });

        window.addEventListener('keydown', (event) => {
            if (event.key === 'f' || event.key === 'F') {
                toggleFullscreen();
                event.preventDefault();
            } else if (event.key === 'Escape' && document.fullscreenElement) {
                document.exitFullscreen().catch(() => {});
            }
        });
    }

    // Opened from a file, the browser fetches nothing beside the page: say how to serve it.
    if (window.location.protocol === 'file:') {
        const path = decodeURIComponent(window.location.pathname);
        const folder = path.slice(0, path.lastIndexOf('/')) || '/';
        overlay.textContent = `open this page over HTTP: python3 -m http.server --bind ` +
            `127.0.0.1 -d ${folder}, then http://127.0.0.1:8000/`;
        state.phase = 'error';
        return;
    }
    window.addEventListener('resize', fit);
    const params = new URLSearchParams(window.location.search);
    if (params.has('frame')) runHeadless(params, 'frame');
    else if (params.has('bench')) runHeadless(params, 'bench');
    else runInteractive();
})();
