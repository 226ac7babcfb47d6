// Small font sheets for the scroller, installed straight into its globals, and the strip a
// font and message should give, built independently of the scroller's code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "scroller.h"
#include "scroller_strip.h"

struct FontSheet {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;  // row-major grey bytes
    uint8_t at(int x, int y) const { return bytes[static_cast<size_t>(y) * width + x]; }
};

// A sheet whose byte at font column x, row y is pixel(x / 16, x % 16, y): glyph, column, row.
template <typename Pixel>
FontSheet make_font(int height, Pixel pixel, int width = 944) {
    FontSheet s{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            s.bytes[static_cast<size_t>(y) * width + x] = pixel(x / 16, x % 16, y);
    return s;
}

inline uint8_t ink_everywhere(int, int, int) {
    return 255;
}

// Background and ink of varied values, different in every glyph, column and row.
inline uint8_t glyph_pattern(int glyph, int column, int row) {
    if ((glyph * 31 + column * 7 + row * 13) % 5 == 0) return 0;
    return static_cast<uint8_t>(1 + (glyph * 17 + column * 5 + row * 3) % 255);
}

inline void use_font(FontSheet& s) {
    font = s.bytes.data();
    font_width = s.width;
    font_height = s.height;
}

// Back to the state before any font: no font, no strip, scroll position 0.
inline void unload_font() {
    font = nullptr;
    font_width = font_height = 0;
    scroller_build_strip("");
    scrlval = 0.0;
}

// 640 blank columns, then for each character with a glyph (codes 32..90) its 16 columns.
inline std::vector<uint8_t> reference_strip(const FontSheet& s, const char* msg) {
    std::vector<uint8_t> strip(static_cast<size_t>(640) * s.height, 0);
    for (const char* c = msg; *c; c++) {
        const int code = static_cast<signed char>(*c);
        if (code < 32 || code > 90) continue;
        for (int x = 16 * (code - 32); x < 16 * (code - 31); x++)
            for (int y = 0; y < s.height; y++) strip.push_back(s.at(x, y));
    }
    return strip;
}

// Writes the sheet as a one-channel PNG, creating its directory; false on failure.
bool write_font_png(const FontSheet& s, const std::filesystem::path& file);
