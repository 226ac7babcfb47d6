// A small chiptune synthesiser: band-limited pulse and saw, triangle, noise drums, envelopes,
// and a ping-pong echo. Everything renders into a loop of fixed length: sound that runs past
// the end wraps around to the start, so the loop joins without a seam.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kSampleRate = 44100;

struct LoopMix {
    int length;
    std::vector<double> left, right;            // direct sound
    std::vector<double> send_left, send_right;  // fed to the echo
    explicit LoopMix(int samples)
        : length(samples), left(samples), right(samples), send_left(samples), send_right(samples) {}
    void add(int64_t at, double l, double r, double send) {
        size_t i = size_t(((at % length) + length) % length);
        left[i] += l;
        right[i] += r;
        send_left[i] += l * send;
        send_right[i] += r * send;
    }
};

enum class Wave { pulse_quarter, pulse_eighth, triangle, saw };

struct Tone {
    Wave wave;
    double attack, decay, sustain, release;  // seconds, seconds, level, seconds
    double vibrato_depth = 0;                // semitones, fading in after 0.15 s
    double brightness = 1;                   // one-pole low-pass: 1 leaves the tone as it is
};

// One note: `hold` seconds from `start` (a sample index), then the release.
void render_tone(LoopMix& mix, const Tone& tone, int64_t start, double hold, double frequency,
                 double gain, double pan, double send);
void render_kick(LoopMix& mix, int64_t start, double gain);
void render_snare(LoopMix& mix, int64_t start, double gain, uint64_t seed);
void render_hat(LoopMix& mix, int64_t start, double gain, double length, uint64_t seed);

// Adds a ping-pong echo of the sends (delay in samples, feedback per repeat) to the direct
// sound, as it sounds once the loop has already played through once.
void apply_echo(LoopMix& mix, int delay, double feedback, double wet);

// Rounds off the loudest peaks (the kick on the bass) with a tanh curve, which lifts everything
// else relative to them once the peak is scaled back to full.
void saturate(LoopMix& mix, double drive);

// Scales the mix so that its peak sits at `peak` of full scale and writes it as 16-bit stereo
// PCM WAV; false when the file cannot be written.
bool write_wav(const std::string& path, const LoopMix& mix, double peak);
