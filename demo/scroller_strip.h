// Scroller internals shared with its tests: rendering a message into the strip.
#pragma once

#include <cstdint>

// Bytes in the strip `text`; 0 while there is none. Reads at or past it draw background.
extern int64_t text_size;

// Fills char_offsets and renders `msg` with the current font (font, font_width, font_height)
// into a new strip, releasing the previous one. Leaves no strip when the font is missing or
// narrower than the glyph set, or when the strip would exceed 2^31 - 1 bytes or cannot be
// allocated.
void scroller_build_strip(const char* msg);
