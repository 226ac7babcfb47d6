// Small labels for the gallery's panels: a 3 x 5 pixel font (A-Z, 0-9, '-', space).
#pragma once

#include <cstdint>

// A dark tag with the text in light letters; the tag's top-left pixel at (x, y). Characters
// outside the font are drawn as spaces.
void draw_label(uint32_t* frame, int x, int y, const char* text);
