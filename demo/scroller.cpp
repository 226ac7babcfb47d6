#include "scroller.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "message.h"
#include "scroller_strip.h"
#include <marzipan/bands.h>
#include <marzipan/gfx.h>

const char* message = scroll_message;
// clang-format off
uint8_t char_widths[59] = {
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
// clang-format on
int32_t char_offsets[59];
uint8_t* font;
int32_t font_width;
int32_t font_height;
uint8_t* text;
double scrlval;
int64_t text_size;

namespace {
constexpr int kFirstCode = 32;
constexpr int kGlyphs = 59;  // codes 32..90
constexpr int64_t kBlankColumns = GFX_WIDTH;
constexpr int64_t kStartByte = 12800;  // a byte offset into the strip, whatever the font height
constexpr int64_t kLimitRows = 350;    // bytes before 350 * h are never drawn
constexpr int64_t kBufferRows = GFX_BUFFER_PIXELS / GFX_WIDTH;  // 2880 rows behind `dest`

// Glyph index of a message character, or -1 when it has none. The character is taken as a
// signed byte, so codes above 127 are negative and fall outside the tables too.
int glyph_index(char c) {
    const int k = static_cast<signed char>(c) - kFirstCode;
    return k >= 0 && k < kGlyphs ? k : -1;
}
}  // namespace

void scroller_build_strip(const char* msg) {
    std::free(text);
    text = nullptr;
    text_size = 0;

    int64_t glyph_set_width = 0;
    for (int k = 0; k < kGlyphs; k++) {
        char_offsets[k] = static_cast<int32_t>(glyph_set_width);
        glyph_set_width += char_widths[k];
    }
    const int64_t h = font_height;
    if (!font || h <= 0 || font_width < glyph_set_width || !msg) return;

    int64_t columns = kBlankColumns;
    for (const char* c = msg; *c; c++)
        if (const int k = glyph_index(*c); k >= 0) columns += char_widths[k];
    // The strip's size is a 32-bit count of bytes; a larger one counts as a failed allocation.
    if (columns > std::numeric_limits<int32_t>::max() / h) return;
    const int64_t bytes = h * columns;
    auto* strip = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)));
    if (!strip) return;

    std::memset(strip, 0, static_cast<size_t>(h * kBlankColumns));
    uint8_t* out = strip + h * kBlankColumns;
    const auto stride = static_cast<size_t>(font_width);
    for (const char* c = msg; *c; c++) {
        const int k = glyph_index(*c);
        if (k < 0) continue;
        for (int col = 0; col < char_widths[k]; col++) {
            const uint8_t* in = font + char_offsets[k] + col;
            for (int64_t r = 0; r < h; r++) *out++ = in[r * stride];
        }
    }
    text = strip;
    text_size = bytes;
}

void scroller_frame(uint32_t* dest, uint32_t ticks) {
    scroller_advance();
    scroller_draw(dest, ticks);
}

void scroller_advance() {
    scrlval += 3.0;
    if (scrlval > 8500.0) scrlval = 0.0;
}

void scroller_draw(uint32_t* dest, uint32_t ticks) {
    const int64_t h = font_height;
    if (!text || h <= 0) return;
    // The buffer rows this thread draws: its band's, the bottom band's reaching to the end of
    // the buffer.
    const gfx_band band = gfx_band_current();
    const int64_t row_first = band.first_row;
    const int64_t row_end = band.index == band.count - 1 ? kBufferRows : band.end_row;

    // Positions are 64-bit so that no product overflows for any font height; for fonts that
    // fit the picture they equal the 32-bit values.
    const int64_t start = static_cast<int32_t>(scrlval) * h + kStartByte;
    const int64_t limit = kLimitRows * h;
    const int64_t base_row = 320 - h / 2;
    // The wave moves the text band at most 16 rows up or down.
    constexpr int64_t kWave = 16;
    if (base_row + kWave + h <= row_first || base_row - kWave >= row_end) return;
    // The whole wave is computed before any pixel is stored: with the libm calls interleaved
    // between the column stores the frame measured more than twice as slow.
    const double phase = static_cast<double>(ticks) / 400.0;
    int32_t offsets[GFX_WIDTH];
    for (int i = 0; i < GFX_WIDTH; i++)
        offsets[i] = static_cast<int32_t>(std::sin(i / 80.0 - phase) * 16.0);

    for (int i = 0; i < GFX_WIDTH; i++) {
        const int64_t top = base_row + offsets[i];
        const int64_t column = start + i * h;  // strip byte of band row 0
        // Band rows [first, last) are drawn: those at or past the limit and inside the buffer
        // rows of this thread.
        const int64_t first = std::max({int64_t{0}, limit - column, row_first - top});
        const int64_t last = std::min(h, row_end - top);
        if (first >= last) continue;
        // Rows from `ink_end` on lie past the strip's end and draw as background.
        const int64_t ink_end = std::clamp(text_size - column, first, last);

        uint32_t* out = dest + (top + first) * GFX_WIDTH + i;
        if (ink_end > first) {
            const uint8_t* in = text + column + first;
            for (int64_t n = ink_end - first; n > 0; n--, out += GFX_WIDTH) *out = 0u - *in++;
        }
        for (int64_t n = last - ink_end; n > 0; n--, out += GFX_WIDTH) *out = 0;
    }
}
