/*
 * Draws a panel label straight into a frame: a filled tag first, then the lit bits of each
 * character's glyph on top of it. Glyphs come from a constant table searched once per character,
 * and a character without an entry still takes up its cell.
 */
#include "gallery_label.h"

#include <cstring>

#include <marzipan/gfx.h>

namespace {

constexpr uint32_t kTag = 0x0D0714FF;
constexpr uint32_t kInk = 0xFFE9C9FF;

// Five rows of three bits each, the top row first, the left column in the high bit.
struct Glyph {
    char c;
    uint8_t rows[5];
};

// Each number is one row in binary: 'A' is 2, 5, 7, 5, 5, or 010, 101, 111, 101, 101.
constexpr Glyph kFont[] = {
    {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}}, {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}},
    {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}}, {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}},
    {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}}, {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}},
    {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}}, {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}},
    {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}}, {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}},
    {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}}, {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}},
    {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}}, {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}},
    {'2', {6, 1, 2, 4, 7}}, {'3', {6, 1, 2, 1, 6}}, {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 6, 1, 6}},
    {'6', {3, 4, 7, 5, 7}}, {'7', {7, 1, 2, 2, 2}}, {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 6}},
    {'-', {0, 0, 7, 0, 0}},
};

const Glyph* find_glyph(char c) {
    for (const Glyph& g : kFont)
        if (g.c == c) return &g;
    return nullptr;
}

}  // namespace

void draw_label(uint32_t* frame, int x, int y, const char* text) {
    const int length = static_cast<int>(std::strlen(text));
    // A cell is 3 columns of ink and 1 of gap. The extra 3 leave a margin of 2 on both sides, so
    // five characters need 23 columns; 9 rows are 5 of ink and 2 above and below.
    gfx_fillrect(frame, x, y, length * 4 + 3, 9, kTag);
    for (int i = 0; i < length; i++) {
        const Glyph* g = find_glyph(text[i]);
        if (!g) continue;
        for (int row = 0; row < 5; row++)
            for (int col = 0; col < 3; col++)
                if (g->rows[row] & (4 >> col))
                    gfx_putpixel(frame, x + 2 + i * 4 + col, y + 2 + row, kInk);
    }
}
