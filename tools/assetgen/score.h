// The music's score: "Marzipan", a birthday chiptune in C major, 125 beats per minute, 32 bars
// of 16 steps (sixteenth notes). The last bar leads back into the first.
#pragma once

#include <vector>

constexpr int kStepsPerBar = 16, kBars = 32;
constexpr int kSamplesPerStep = 5292;  // 44,100 Hz at 125 bpm: 0.12 s per sixteenth
constexpr int kLoopSamples = kSamplesPerStep * kStepsPerBar * kBars;  // 61.44 s

enum class Voice { lead, arpeggio, bass, pad };
enum class Drum { kick, snare, closed_hat, open_hat };

struct Note {
    Voice voice;
    int step;    // start, counted from the loop's first step
    int length;  // in steps
    int midi;    // MIDI note number, 60 = middle C
};
struct Hit {
    Drum drum;
    int step;
};

struct Score {
    std::vector<Note> notes;
    std::vector<Hit> hits;
};

Score compose();
