// A bold 7 x 9 bitmap font for the codes 32 to 90 (space to Z): two-pixel stems, one-pixel bars.
#pragma once

constexpr int kGlyphWidth = 7, kGlyphHeight = 9;
constexpr char kFirstGlyph = ' ', kLastGlyph = 'Z';

// Whether the glyph of `code` has ink at column x, row y (top row 0). Codes outside the font
// and positions outside the 7 x 9 cell have none.
bool glyph_ink(char code, int x, int y);
