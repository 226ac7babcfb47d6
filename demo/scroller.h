// The sine scroller: the message rendered once into a column-major strip, drawn each frame as a
// 640-column band whose columns ride a travelling sine wave near the bottom of the picture.
//
// - The strip `text` is font_height x (640 + message width) bytes, column by column, top row
//   first: 640 blank columns, then the glyph columns of each message character in order.
// - A font byte of 0 is background, anything else ink; a byte v is drawn as the pixel 0u - v
//   (0 -> black, 1..255 -> white with a varying low byte), background included: the band is
//   opaque.
// - Without a font at least as wide as the glyph set (944 columns for 59 glyphs of 16), or when
//   the strip cannot be allocated, scroller_frame draws nothing. Nothing is ever printed.
// - Message characters outside codes 32 to 90 have no glyph and take no columns.
#pragma once

#include <cstdint>

extern const char* message;       // the scroll message, NUL-terminated
extern uint8_t char_widths[59];   // glyph widths for codes 32..90 (all 16)
extern int32_t char_offsets[59];  // first font column of each glyph, filled by scroller_init
extern uint8_t* font;             // font sheet, one grey byte per pixel, row-major
extern int32_t font_width;        // 0 until loaded
extern int32_t font_height;       // height of the font and of the band; 0 until loaded
extern uint8_t* text;             // the strip; null when there is none
extern double scrlval;            // scroll position in strip columns, 3 more each frame

// Loads "assets/coolepicfont.png" and renders the message into the strip. Run once at start-up.
void scroller_init();
// Advances the scroll position by 3 columns (back to 0 past 8500) and draws the band for `ticks`.
// dest must hold GFX_BUFFER_PIXELS elements, as `pixels` does: a band taller than 48 rows runs
// below the visible 360 rows, and is cut at the end of that buffer and at its first row.
void scroller_frame(uint32_t* dest, uint32_t ticks);
// scroller_frame in its two halves: the advance, once per frame, and the drawing at the current
// position. Inside a banded draw, scroller_draw writes the rows of the calling thread's band
// (the bottom band also the rows below the frame).
void scroller_advance();
void scroller_draw(uint32_t* dest, uint32_t ticks);
