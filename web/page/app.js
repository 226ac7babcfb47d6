// The demo's page: runs the WebAssembly build of the demo's frame function, shows each frame on a
// 640 x 360 canvas scaled by whole multiples and centred on black, and plays the music looped.
//
// Modes, chosen by the query string:
// - none: a "click to start" overlay; the click starts picture and music together. Frames are
//   driven by requestAnimationFrame; the tick count is whole milliseconds since the start, as an
//   unsigned 32-bit value. F toggles fullscreen, Escape leaves it.
// - ?frame=K&start=T&step=D (test mode): draws frames 1..K with tick counts T + (k - 1) * D
//   modulo 2^32 (T defaults to 0, D to 16, as for the capture tool), without sound or overlay,
//   shows frame K and writes its 230,400 pixels into the text of #frame-pixels: base64 of the
//   little-endian 0xRRGGBBAA words, the bytes of capture's .rgba file.
// - ?bench=N&start=T&step=D: the same frames 1..N, each call of the frame function timed with
//   performance.now(); #frame-cost gets {"frames", "median_ms", "mean_ms"} as JSON.
// A bad value in either mode writes "error: ..." into the element instead.
'use strict';

(() => {
    const WIDTH = 640;
    const HEIGHT = 360;
    const FRAME_BYTES = WIDTH * HEIGHT * 4;
    const MUSIC_GAIN = 0.5;
    const MUSIC_RATE = 48000;  // Opus decodes at 48 kHz
    const MAX_U32 = 4294967295;
    const WITHOUT_ASSETS = 'drawing without models, pictures and font';

    const canvas = document.getElementById('screen');
    const context2d = canvas.getContext('2d');
    const overlay = document.getElementById('overlay');

    // What the page is doing, for anyone inspecting it (the tests do).
    const state = (window.marzipan = { phase: 'loading', frames: 0, ticks: 0, audio: null });

    // The canvas at the largest whole multiple of 640 x 360 device pixels that fits the window.
    function fit() {
        const ratio = window.devicePixelRatio || 1;
        const scale = Math.max(1, Math.floor(Math.min(
            (window.innerWidth * ratio) / WIDTH, (window.innerHeight * ratio) / HEIGHT)));
        canvas.style.width = `${(WIDTH * scale) / ratio}px`;
        canvas.style.height = `${(HEIGHT * scale) / ratio}px`;
        state.scale = scale;
    }

    async function fetchBytes(url) {
        const response = await fetch(url);
        if (!response.ok) throw new Error(`HTTP ${response.status}`);
        return new Uint8Array(await response.arrayBuffer());
    }

    // The module with the asset pack loaded. A pack that cannot be fetched or fails its checks
    // leaves the demo without models, pictures and font, with one line in the console.
    async function loadDemo() {
        const [module, pack] = await Promise.all([
            createMarzipan(),
            fetchBytes('marzipan.pack').catch((error) => {
                console.log(`marzipan.pack: ${error.message}; ${WITHOUT_ASSETS}`);
                return null;
            }),
        ]);
        if (pack) {
            const at = module._web_pack_buffer(pack.length) >>> 0;
            if (at) {
                module.HEAPU8.set(pack, at);
                module._web_load_pack(at, pack.length);
            } else {
                console.log(`marzipan.pack: out of memory; ${WITHOUT_ASSETS}`);
            }
        }
        return module;
    }

    function present(module) {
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

    // A whole number from min to max in plain decimal digits, the fallback when absent, or null.
    function parseWhole(params, name, min, max, fallback) {
        const text = params.get(name);
        if (text === null) return fallback;
        if (!/^[0-9]{1,10}$/.test(text)) return null;
        const n = Number(text);
        return n >= min && n <= max ? n : null;
    }

    // Draws frames 1..count with the test mode's tick counts, pushing each call's duration in
    // milliseconds onto `time` when given; returns the frame buffer's address.
    function runFrames(module, count, start, step, time) {
        let ticks = start;
        let at = 0;
        for (let k = 1; k <= count; k++) {
            const before = time ? performance.now() : 0;
            at = module._web_frame(ticks) >>> 0;
            if (time) time.push(performance.now() - before);
            ticks = (ticks + step) >>> 0;
            state.frames = k;
        }
        return at;
    }

    async function runHeadless(params, mode) {
        overlay.hidden = true;
        const target = document.getElementById(mode === 'frame' ? 'frame-pixels' : 'frame-cost');
        const count = parseWhole(params, mode, 1, MAX_U32, null);
        const start = parseWhole(params, 'start', 0, MAX_U32, 0);
        const step = parseWhole(params, 'step', 0, MAX_U32, 16);
        if (count === null || start === null || step === null) {
            target.textContent = `error: ${mode}, start and step must be whole numbers ` +
                `(${mode} from 1, all at most ${MAX_U32})`;
            state.phase = 'error';
            return;
        }
        const module = await loadDemo();
        state.phase = mode;
        const times = mode === 'bench' ? [] : null;
        const at = runFrames(module, count, start, step, times);
        present(module);
        if (mode === 'frame') {
            target.textContent = toBase64(module.HEAPU8.subarray(at, at + FRAME_BYTES));
        } else {
            const sorted = times.slice().sort((a, b) => a - b);
            const middle = sorted.length >> 1;
            const median = sorted.length % 2 ? sorted[middle]
                                             : (sorted[middle - 1] + sorted[middle]) / 2;
            const mean = times.reduce((a, b) => a + b, 0) / times.length;
            target.textContent =
                JSON.stringify({ frames: count, median_ms: median, mean_ms: mean });
        }
        state.phase = 'done';
    }

    // The music, decoded, with its loop points in seconds; null (after one line in the console)
    // when it cannot be had: the demo then runs in silence. It decodes in an offline context,
    // which needs no click; the buffer then plays in the context the click makes.
    async function loadMusic() {
        try {
            const response = await fetch('music.json');
            if (!response.ok) throw new Error(`music.json: HTTP ${response.status}`);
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
        const loading = Promise.all([loadDemo(), window.OfflineAudioContext ? loadMusic() : null]);
        loading.then(() => {
            if (state.phase === 'loading') {
                state.phase = 'ready';
                overlay.textContent = 'click to start';
            }
        }, (error) => {
            overlay.textContent = 'the demo could not be loaded';
            console.log(`demo: ${error.message || error}`);
        });

        overlay.addEventListener('click', async () => {
            if (state.phase !== 'ready' && state.phase !== 'loading') return;
            state.phase = 'starting';
            // Made inside the click, as browsers require before they play sound.
            const AudioContextClass = window.AudioContext || window.webkitAudioContext;
            const audio = AudioContextClass ? new AudioContextClass() : null;
            state.audioContext = audio;
            let module, music;
            try {
                [module, music] = await loading;
            } catch (error) {
                return;  // already reported on the overlay
            }
            overlay.hidden = true;
            if (audio && music) startMusic(audio, music);
            const origin = performance.now();
            state.phase = 'running';
            const frame = () => {
                const ticks = Math.floor(performance.now() - origin) >>> 0;
                state.ticks = ticks;
                module._web_frame(ticks);
                present(module);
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

    fit();
    window.addEventListener('resize', fit);
    const params = new URLSearchParams(window.location.search);
    if (params.has('frame')) runHeadless(params, 'frame');
    else if (params.has('bench')) runHeadless(params, 'bench');
    else runInteractive();
})();
