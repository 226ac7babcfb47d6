// The built-in 8 x 8 font's glyphs (gfx_text with a null font). Private to the engine.
#pragma once

#include <cstdint>

namespace gfx_text_detail {

constexpr int kBuiltinFirst = 32, kBuiltinLast = 126;
// Rows of the glyph of code kBuiltinFirst + i, top first; bit 7 is the cell's column 0.
extern const uint8_t builtin_font[kBuiltinLast - kBuiltinFirst + 1][8];

}  // namespace gfx_text_detail
