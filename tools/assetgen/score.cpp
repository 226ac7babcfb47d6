#include "score.h"

#include <cctype>
#include <sstream>
#include <string>

namespace {

// Chords, one per bar: the root's pitch class and whether it is minor.
struct Chord {
    int root;
    bool minor;
};
constexpr Chord C{0, false}, Am{9, true}, F{5, false}, G{7, false}, Em{4, true};
const Chord kChords[kBars] = {C,  Am, F, G,                // intro
                              C,  Am, F, G, C,  Em, F, G,  // theme
                              Am, F,  C, G, Am, F,  G, G,  // answer
                              C,  G,  G, C, C,  F,  G, C,  // the birthday song
                              C,  Am, F, G};               // theme's opening, back to the top

// Melody bars: 16 tokens each, a note name ("C5", "F#4", "Bb4") starts a note, "-" holds it,
// "." is silence.
const char* const kIntroHook = ". . . . . . . . G4 . G4 . C5 - E5 -";
const char* const kIntroHook2 = "G5 - - - E5 - C5 - D5 - - - . . . .";
const char* const kTheme[8] = {
    "G4 - E4 - C4 - E4 G4 - - A4 - G4 - E4 -", "A4 - - - C5 - A4 - E4 - - - . . E4 G4",
    "A4 - F4 - C4 - F4 A4 - - C5 - A4 - F4 -", "G4 - - - B4 - D5 - B4 - G4 - D4 - - -",
    "E4 - G4 - C5 - - - B4 - C5 - D5 - E5 -",  "D5 - B4 - G4 - - - E4 - G4 - B4 - - -",
    "A4 - C5 - A4 - F4 - G4 - A4 - C5 - D5 -", "D5 - - - - - B4 - G4 - - - . . . .",
};
const char* const kAnswer[8] = {
    "E5 . E5 . A5 - G5 - E5 - D5 - C5 - D5 -", "C5 - A4 - - - C5 - F5 - - - E5 - D5 -",
    "E5 . E5 . G5 - E5 - C5 - - - B4 - G4 -",  "B4 - - - A4 - G4 - D4 - - - . . . .",
    "E5 . E5 . A5 - B5 - C6 - B5 - A5 - E5 -", "F5 - A5 - C6 - A5 - F5 - C5 - F5 - A5 -",
    "G5 - B5 - D6 - B5 - G5 - F5 - D5 - B4 -",
    "D5 - - - B4 - - - . . . . G4 - - G4",  // ends with the song's pick-up
};
// "Happy Birthday to You" (public domain), each of its 3/4 bars stretched over a 4/4 bar.
const char* const kBirthday[8] = {
    "A4 - - - G4 - - - C5 - - - B4 - - -", "- - - - - - - - . . . . G4 - - G4",
    "A4 - - - G4 - - - D5 - - - C5 - - -", "- - - - - - - - . . . . G4 - - G4",
    "G5 - - - E5 - - - C5 - - - B4 - - -", "A4 - - - - - - - . . . . F5 - - F5",
    "E5 - - - C5 - - - D5 - - - C5 - - -", "- - - - - - - - . . . . . . . .",
};

int parse_pitch(const std::string& token) {
    static const int kLetter[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int pitch = kLetter[std::toupper(token[0]) - 'A'];
    size_t i = 1;
    if (token[i] == '#')
        pitch++, i++;
    else if (token[i] == 'b')
        pitch--, i++;
    return 12 * (token[i] - '0' + 1) + pitch;
}

// Appends one bar of melody; a note still held at the bar's end carries into the next bar.
void add_melody_bar(Score& score, Voice voice, int bar, const char* text, int transpose = 0) {
    std::istringstream tokens(text);
    std::string token;
    for (int step = bar * kStepsPerBar; tokens >> token; step++) {
        if (token == "-") {
            for (auto it = score.notes.rbegin(); it != score.notes.rend(); ++it)
                if (it->voice == voice) {
                    if (it->step + it->length == step) it->length++;
                    break;
                }
        } else if (token != ".") {
            score.notes.push_back({voice, step, 1, parse_pitch(token) + transpose});
        }
    }
}

// Drum bars: one token per step, letters k (kick), s (snare), h (closed hat), o (open hat).
void add_drum_bar(Score& score, int bar, const char* text) {
    std::istringstream tokens(text);
    std::string token;
    for (int step = bar * kStepsPerBar; tokens >> token; step++)
        for (char c : token) {
            if (c == 'k') score.hits.push_back({Drum::kick, step});
            if (c == 's') score.hits.push_back({Drum::snare, step});
            if (c == 'h') score.hits.push_back({Drum::closed_hat, step});
            if (c == 'o') score.hits.push_back({Drum::open_hat, step});
        }
}

void add_bass_bar(Score& score, int bar, bool busy) {
    // "1" the root, "8" its octave, "5" the fifth.
    const char* rhythm =
        busy ? "1 . 8 1 . 1 8 . 1 . 8 1 . 5 8 ." : "1 - - - 8 - - - 1 - - - 8 - - -";
    int root = 36 + kChords[bar].root;
    if (root > 41) root -= 12;
    std::istringstream tokens(rhythm);
    std::string token;
    for (int step = bar * kStepsPerBar; tokens >> token; step++) {
        if (token == "-" && !score.notes.empty() && score.notes.back().voice == Voice::bass)
            score.notes.back().length++;
        else if (token != "." && token != "-")
            score.notes.push_back({Voice::bass, step, 1,
                                   root + (token == "8"   ? 12
                                           : token == "5" ? 7
                                                          : 0)});
    }
}

void add_chord_bar(Score& score, int bar, bool arpeggio, bool pad) {
    Chord chord = kChords[bar];
    const int tones[3] = {0, chord.minor ? 3 : 4, 7};
    int root = 60 + chord.root;
    if (root > 65) root -= 12;
    if (arpeggio) {
        const int order[8] = {0, 1, 2, 3, 4, 3, 2, 1};  // up and down over two octaves' tones
        for (int k = 0; k < kStepsPerBar; k++) {
            int i = order[k % 8];
            int midi = root + 12 + tones[i % 3] + 12 * (i / 3);
            score.notes.push_back({Voice::arpeggio, bar * kStepsPerBar + k, 1, midi});
        }
    }
    if (pad)
        for (int t : tones)
            score.notes.push_back({Voice::pad, bar * kStepsPerBar, kStepsPerBar, root + t});
}

}  // namespace

Score compose() {
    Score s;
    const char* groove = "kh . h . sh . h k kh . h . sh . o .";
    const char* fill = "kh . h . sh . h k kh . s . s s s s";
    const char* light = "k . h . k . h . k . h . k . h .";
    for (int bar = 0; bar < kBars; bar++) {
        bool intro = bar < 4, birthday = bar >= 20 && bar < 28;
        add_drum_bar(s, bar, bar < 2 ? light : bar % 8 == 3 ? fill : groove);
        add_bass_bar(s, bar, bar >= 2);
        add_chord_bar(s, bar, bar >= 1, !intro && (bar < 12 || birthday));
    }
    add_melody_bar(s, Voice::lead, 2, kIntroHook);
    add_melody_bar(s, Voice::lead, 3, kIntroHook2);
    for (int k = 0; k < 8; k++) {
        add_melody_bar(s, Voice::lead, 4 + k, kTheme[k], 12);
        add_melody_bar(s, Voice::lead, 12 + k, kAnswer[k]);
        add_melody_bar(s, Voice::lead, 20 + k, kBirthday[k]);
    }
    for (int k = 0; k < 4; k++) add_melody_bar(s, Voice::lead, 28 + k, kTheme[k], 12);
    return s;
}
