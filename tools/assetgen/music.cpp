// "assets/marzipan.wav": the score played by the synthesiser, 61.44 s, looping seamlessly.
#include <cmath>

#include "assets.h"
#include "score.h"
#include "synth.h"

namespace {

double frequency(int midi) {
    // Note 69 is 440 Hz and twelve semitones double it, so 81 gives 880 Hz.
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

struct VoiceSound {
    Tone tone;
    double gain, pan, send;
};

VoiceSound sound_of(Voice voice) {
    switch (voice) {
        case Voice::lead:
            return {{Wave::pulse_quarter, 0.004, 0.12, 0.65, 0.07, 0.22, 0.7}, 0.30, -0.1, 0.45};
        case Voice::arpeggio:
            return {{Wave::pulse_eighth, 0.002, 0.09, 0.25, 0.03, 0, 0.5}, 0.10, 0.45, 0.5};
        case Voice::bass:
            return {{Wave::triangle, 0.003, 0.15, 0.8, 0.03, 0, 1}, 0.42, 0, 0};
        case Voice::pad:
            return {{Wave::saw, 0.25, 0.5, 0.7, 0.4, 0.08, 0.06}, 0.07, 0, 0.2};
    }
    return {};
}

}  // namespace

// Every note and hit is mixed into one loop-length buffer first. Echo and saturation then work on
// the whole sum, in that order, so the echoes are saturated along with the dry sound.
bool write_music(const std::string& path) {
    const Score score = compose();
    LoopMix mix(kLoopSamples);
    const double step_seconds = double(kSamplesPerStep) / kSampleRate;
    for (const Note& n : score.notes) {
        VoiceSound v = sound_of(n.voice);
        int64_t start = int64_t(n.step) * kSamplesPerStep;
        // Other voices let go 20 ms early, which separates repeated notes; at 0.12 s a step, a
        // one-step note holds for 0.10 s. Pads hold their full length so that successive chords
        // join.
        double hold = n.length * step_seconds - (n.voice == Voice::pad ? 0 : 0.02);
        // Multiplying and dividing by 1.003 puts the two saws about 10 cents apart, centred on the
        // written pitch.
        if (n.voice == Voice::pad) {
            // Two detuned saws spread left and right.
            render_tone(mix, v.tone, start, hold, frequency(n.midi) * 1.003, v.gain, -0.6, v.send);
            render_tone(mix, v.tone, start, hold, frequency(n.midi) / 1.003, v.gain, 0.6, v.send);
        } else {
            render_tone(mix, v.tone, start, hold, frequency(n.midi), v.gain, v.pan, v.send);
        }
    }
    // The fixed start makes each run repeatable, while the increment gives each snare or hat its
    // own seed. Reordering the hits changes which seed each one gets.
    uint64_t seed = 0x5EED;
    for (const Hit& h : score.hits) {
        int64_t start = int64_t(h.step) * kSamplesPerStep;
        switch (h.drum) {
            case Drum::kick:
                render_kick(mix, start, 0.55);
                break;
            case Drum::snare:
                render_snare(mix, start, 0.3, seed++);
                break;
            case Drum::closed_hat:
                render_hat(mix, start, 0.065, 0.025, seed++);
                break;
            case Drum::open_hat:
                render_hat(mix, start, 0.06, 0.09, seed++);
                break;
        }
    }
    // The delay is three steps, 0.36 s, so the repeats stay on the step grid.
    apply_echo(mix, 3 * kSamplesPerStep, 0.4, 0.5);
    saturate(mix, 1.6);
    return write_wav(path, mix, 0.85);  // -1.4 dBFS
}
