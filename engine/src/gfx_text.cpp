// Text: monospace fonts loaded from a picture, and the built-in 8 x 8 font.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "band_rows.h"
#include "gfx_font8x8.h"
#include <marzipan/gfx.h>

namespace {

using gfx_text_detail::builtin_font;
using gfx_text_detail::kBuiltinFirst;
using gfx_text_detail::kBuiltinLast;

// Whether the font's layout fits its sheet; glyphs is then the number of cells it holds.
bool usable(const gfx_font& font, int64_t* glyphs) {
    const gfx_image& sheet = font.sheet;
    if (!sheet.data || sheet.width <= 0 || sheet.height <= 0) return false;
    if (font.glyph_width <= 0 || font.glyph_height <= 0 || font.columns <= 0) return false;
    // Taken in 64 bits, because the product of two large ints could overflow.
    if (int64_t(font.columns) * font.glyph_width > sheet.width) return false;
    // At least one whole row of cells must fit. The division below drops a partial last row: a
    // sheet 20 high with glyphs 8 high has 2 rows.
    if (font.glyph_height > sheet.height) return false;
    *glyphs = int64_t(font.columns) * (sheet.height / font.glyph_height);
    return true;
}

// The part of a glyph cell at (x, y) that lies in the frame's drawn rows, in cell coordinates.
struct cell_clip {
    int col_first, col_end, row_first, row_end;
};

// Clamps the cell to the frame's width and the drawn rows, giving half-open ranges; a cell
// entirely outside gets an empty range and false. With w = 8, x = -3 keeps columns 3 to 7, and x =
// GFX_WIDTH - 5 keeps 0 to 4. Clamping comes before the narrowing to int, so a far-off pen cannot
// wrap back into view.
bool clip_cell(int64_t x, int64_t y, int w, int h, const gfx_band_detail::row_range& rows,
               cell_clip* clip) {
    clip->col_first = int(std::clamp<int64_t>(-x, 0, w));
    clip->col_end = int(std::clamp<int64_t>(GFX_WIDTH - x, 0, w));
    clip->row_first = int(std::clamp<int64_t>(rows.first - y, 0, h));
    clip->row_end = int(std::clamp<int64_t>(rows.end - y, 0, h));
    return clip->col_first < clip->col_end && clip->row_first < clip->row_end;
}

void draw_builtin(uint32_t* dest, int index, int64_t x, int64_t y, const cell_clip& c,
                  uint32_t colour) {
    const uint8_t* glyph = builtin_font[index];
    for (int i = c.row_first; i < c.row_end; i++) {
        // x and y may be negative here; the clip keeps y + i within the drawn rows and x + j
        // within the frame's width.
        uint32_t* row = dest + (y + i) * GFX_WIDTH;
        // Bit 7 is the leftmost column; clear bits leave dest as it was.
        for (int j = c.col_first; j < c.col_end; j++)
            if (glyph[i] & (0x80u >> j)) row[x + j] = colour;
    }
}

void draw_sheet(uint32_t* dest, const gfx_font& font, int64_t index, int64_t x, int64_t y,
                const cell_clip& c, uint32_t colour) {
    const gfx_image& sheet = font.sheet;
    // Cells run left to right, then down: with 16 columns of 8 x 8 glyphs, index 35 is column 3 of
    // row 2, so left is 24 and top is 16.
    const size_t left = size_t(index % font.columns) * size_t(font.glyph_width);
    const size_t top = size_t(index / font.columns) * size_t(font.glyph_height);
    for (int i = c.row_first; i < c.row_end; i++) {
        const uint8_t* src = sheet.data + ((top + i) * size_t(sheet.width) + left) * 4;
        uint32_t* row = dest + (y + i) * GFX_WIDTH;
        for (int j = c.col_first; j < c.col_end; j++) {
            const uint8_t* t = src + size_t(j) * 4;
            // Fully transparent and pure black texels are background. Any other texel only marks
            // ink: its own colour and partial alpha are ignored, and colour is written as is.
            if (t[3] != 0 && (t[0] | t[1] | t[2]) != 0) row[x + j] = colour;
        }
    }
}

}  // namespace

bool gfx_loadfont(const char* filename, int glyph_width, int glyph_height, int first_code,
                  int columns, gfx_font* font) {
    if (!font) return false;
    *font = gfx_font{};
    if (!filename) return false;
    gfx_font loaded;
    gfx_loadimage(filename, &loaded.sheet);
    loaded.glyph_width = glyph_width;
    loaded.glyph_height = glyph_height;
    loaded.first_code = first_code;
    loaded.columns = columns;
    int64_t glyphs = 0;
    if (!usable(loaded, &glyphs)) {
        gfx_free_image(&loaded.sheet);
        return false;
    }
    *font = loaded;
    return true;
}

void gfx_free_font(gfx_font* font) {
    if (!font) return;
    gfx_free_image(&font->sheet);
    *font = gfx_font{};
}

void gfx_text(uint32_t* dest, const gfx_font* font, int x, int y, const char* text,
              uint32_t colour) {
    if (!dest || !text) return;
    int64_t glyphs = kBuiltinLast - kBuiltinFirst + 1, first = kBuiltinFirst;
    int w = GFX_FONT_SIZE, h = GFX_FONT_SIZE;
    if (font) {
        if (!usable(*font, &glyphs)) return;
        first = font->first_code;
        w = font->glyph_width;
        h = font->glyph_height;
    }
    const auto rows = gfx_band_detail::band_rows();
    // The pen in 64 bits: no text of any length can overflow it.
    int64_t pen_x = x, pen_y = y;
    for (const char* p = text; *p; p++) {
        // Without the cast, bytes from 128 up would be negative where char is signed and would
        // miss their glyphs.
        const unsigned char code = static_cast<unsigned char>(*p);
        if (code == '\n') {
            pen_x = x;
            pen_y += h;
            if (pen_y >= rows.end) return;  // lines only move down: nothing more can show
            continue;
        }
        const int64_t index = int64_t(code) - first;
        cell_clip clip;
        if (index >= 0 && index < glyphs && clip_cell(pen_x, pen_y, w, h, rows, &clip)) {
            if (font)
                draw_sheet(dest, *font, index, pen_x, pen_y, clip, colour);
            else
                draw_builtin(dest, int(index), pen_x, pen_y, clip, colour);
        }
        // A code without a glyph still advances the pen, leaving a blank cell.
        pen_x += w;
    }
}
