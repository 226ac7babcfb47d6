/*
 * Renders notes and drums sample by sample, finishes the mix and writes it as a WAV file. Each
 * render function adds its sound to the loop's buffers through LoopMix::add, so voices may come in
 * any order. The echo reads the sends and adds to the direct sound, so it has to follow the notes
 * it should repeat. Saturation and the WAV writer see only the direct sound, and each first
 * measures its peak, so the echo must be in the mix before them.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "output.h"
#include "random.h"

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

// PolyBLEP: removes the aliasing of a hard step at phase 0 of a wave stepping by dt per sample.
double blep(double phase, double dt) {
    // Just after the step the correction climbs from -1 to 0, and just before it from 0 to 1. That
    // fits a rise of 2, from -1 to 1: callers add it for a rise and subtract it for a drop. Phase
    // must lie in [0, 1).
    if (phase < dt) {
        double t = phase / dt;
        return t + t - t * t - 1;
    }
    if (phase > 1 - dt) {
        double t = (phase - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

double oscillator(Wave wave, double phase, double dt) {
    switch (wave) {
        case Wave::saw:
            // The saw drops from 1 to -1 where the phase wraps, hence the minus.
            return 2 * phase - 1 - blep(phase, dt);
        case Wave::triangle:
            // Has corners but no jumps, so it goes without a correction.
            return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
        case Wave::pulse_quarter:
        case Wave::pulse_eighth: {
            double duty = wave == Wave::pulse_quarter ? 0.25 : 0.125;
            double v = phase < duty ? 1 : -1;
            v += blep(phase, dt);
            // Moves the falling edge to phase 0 for blep: with a duty of 0.25, phase 0.1 becomes
            // 0.85 and phase 0.25 becomes 0.
            double shifted = phase - duty + (phase < duty ? 1 : 0);
            // Less the pulse's mean, 2 * duty - 1: no offset to thump at each note's ends.
            return v - blep(shifted, dt) - (2 * duty - 1);
        }
    }
    return 0;
}

// Attack, decay and sustain while the note is held.
double held_level(const Tone& t, double time) {
    // An attack or decay of 0 fails its comparison, so neither division meets a zero.
    if (time < t.attack) return time / t.attack;
    if (time < t.attack + t.decay) return 1 - (1 - t.sustain) * (time - t.attack) / t.decay;
    return t.sustain;
}

// After the hold, a linear release from wherever the note had got to.
double envelope(const Tone& t, double time, double hold) {
    if (time <= hold) return held_level(t, time);
    return held_level(t, hold) * std::max(0.0, 1 - (time - hold) / t.release);
}

// Equal-power panning: pan -1 to 1 maps to 0 to 90 degrees, so the squares of the gains add up to
// 1. The centre gives about 0.71 on both sides.
void pan_gains(double pan, double& l, double& r) {
    l = std::cos((pan + 1) * kTwoPi / 8);
    r = std::sin((pan + 1) * kTwoPi / 8);
}

}  // namespace

void render_tone(LoopMix& mix, const Tone& tone, int64_t start, double hold, double frequency,
                 double gain, double pan, double send) {
    double gl, gr;
    pan_gains(pan, gl, gr);
    int64_t samples = int64_t((hold + tone.release) * kSampleRate);
    double phase = 0, filtered = 0;
    for (int64_t i = 0; i < samples; i++) {
        double time = double(i) / kSampleRate;
        // The vibrato swells from nothing at 0.15 s to full depth at 0.4 s.
        double vib = time > 0.15 ? tone.vibrato_depth * std::min(1.0, (time - 0.15) * 4) *
                                       std::sin(kTwoPi * 5.5 * time)
                                 : 0;
        // Vibrato changes dt while the phase is summed up sample by sample, so the pitch bends
        // without a jump in the wave.
        double dt = frequency * std::pow(2.0, vib / 12) / kSampleRate;
        double v = oscillator(tone.wave, phase, dt);
        filtered += tone.brightness * (v - filtered);
        double s = filtered * envelope(tone, time, hold) * gain;
        mix.add(start + i, s * gl, s * gr, send);
        phase += dt;
        phase -= std::floor(phase);
    }
}

void render_kick(LoopMix& mix, int64_t start, double gain) {
    double phase = 0;
    for (int i = 0; i < kSampleRate * 3 / 10; i++) {
        double t = double(i) / kSampleRate;
        // The pitch falls from 155 Hz towards 45 Hz. Summing the phase keeps the sine continuous
        // on the way down.
        double f = 45 + 110 * std::exp(-t * 30);
        phase += f / kSampleRate;
        double s = std::sin(kTwoPi * phase) * std::exp(-t * 9) * gain;
        mix.add(start + i, s, s, 0);
    }
}

void render_snare(LoopMix& mix, int64_t start, double gain, uint64_t seed) {
    Random noise(seed);
    double previous = 0;
    for (int i = 0; i < kSampleRate / 5; i++) {
        double t = double(i) / kSampleRate;
        double n = noise.range(-1, 1);
        double bright = n - 0.5 * previous;  // tilt the noise toward the highs
        previous = n;
        // The drum's tone dies away faster than its noise, so it colours mainly the stroke.
        double s = (0.8 * bright * std::exp(-t * 22) +
                    0.6 * std::sin(kTwoPi * 185 * t) * std::exp(-t * 35)) *
                   gain;
        mix.add(start + i, s * 0.95, s, 0.15);
    }
}

void render_hat(LoopMix& mix, int64_t start, double gain, double length, uint64_t seed) {
    Random noise(seed);
    double previous = 0;
    // The length is the decay's time constant. After five of them the level is down to about 0.7
    // percent, where the cut is hard to hear.
    for (int i = 0; i < int(length * 5 * kSampleRate); i++) {
        double t = double(i) / kSampleRate;
        double n = noise.range(-1, 1);
        double high = n - previous;  // first difference: only the hiss is left
        previous = n;
        double s = high * std::exp(-t / length) * gain;
        mix.add(start + i, s, s * 0.7, 0);
    }
}

void apply_echo(LoopMix& mix, int delay, double feedback, double wet) {
    // Two passes over the loop: the first fills the delay lines with what the end of the loop
    // leaves in them, the second adds the echo to the output.
    std::vector<double> line_l(delay), line_r(delay);
    // The filters and the position carry over from the first pass to the second, like the delay
    // lines. The delay must be at least 1, as the position is taken modulo its length.
    double damp_l = 0, damp_r = 0;
    size_t pos = 0;
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < mix.length; i++) {
            // Read before the slot is overwritten below: it holds what went in one delay earlier.
            double out_l = line_l[pos], out_r = line_r[pos];
            // Ping-pong: each channel's repeats come back on the other side.
            damp_l += 0.45 * (out_r - damp_l);
            damp_r += 0.45 * (out_l - damp_r);
            line_l[pos] = mix.send_left[i] + damp_l * feedback;
            // Halving the right send sets the sides apart. With equal sends both lines would carry
            // the same signal and nothing would seem to bounce.
            line_r[pos] = mix.send_right[i] * 0.5 + damp_r * feedback;
            pos = (pos + 1) % line_l.size();
            if (pass == 1) {
                mix.left[i] += out_l * wet;
                mix.right[i] += out_r * wet;
            }
        }
}

void saturate(LoopMix& mix, double drive) {
    double highest = 0;
    for (int i = 0; i < mix.length; i++)
        highest = std::max({highest, std::fabs(mix.left[i]), std::fabs(mix.right[i])});
    // A silent mix has no peak to divide by.
    if (highest == 0) return;
    // Dividing by the peak first makes drive independent of the mix's level. With a drive of 2 the
    // peak becomes 0.96 and a sample at half of it 0.76.
    for (std::vector<double>* channel : {&mix.left, &mix.right})
        for (double& x : *channel) x = std::tanh(drive * x / highest);
}

namespace {
// WAV stores its numbers with the low byte first, whatever the machine's own order.
void put16(std::string& out, uint32_t v) {
    out += char(v & 255), out += char(v >> 8 & 255);
}
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF), put16(out, v >> 16);
}
}  // namespace

bool write_wav(const std::string& path, const LoopMix& mix, double peak) {
    double highest = 0;
    for (int i = 0; i < mix.length; i++)
        highest = std::max({highest, std::fabs(mix.left[i]), std::fabs(mix.right[i])});
    // The loudest sample lands on peak * 32767, so a peak of up to 1 fits 16 bits. Silence gets a
    // scale of 0 and is written as zeros.
    double scale = highest > 0 ? peak * 32767 / highest : 0;
    const uint32_t data_bytes = uint32_t(mix.length) * 4;
    std::string out = "RIFF";
    // Counts what follows this field: 36 more header bytes and the samples.
    put32(out, 36 + data_bytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 2);  // stereo
    put32(out, kSampleRate);
    put32(out, kSampleRate * 4);
    put16(out, 4);
    put16(out, 16);
    out += "data";
    put32(out, data_bytes);
    for (int i = 0; i < mix.length; i++) {
        // Going through int16_t keeps the sign in two's complement: -1 is stored as the bytes FF
        // FF.
        put16(out, uint16_t(int16_t(std::lround(mix.left[i] * scale))));
        put16(out, uint16_t(int16_t(std::lround(mix.right[i] * scale))));
    }
    return write_file(path, out);
}
