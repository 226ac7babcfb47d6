// The sine scroller: the message rendered once into a column-major strip, drawn each frame as a
// 640-column band whose columns ride a travelling sine wave.
#pragma once

#include <cstdint>

extern const char* message;
extern uint8_t char_widths[59];
extern int32_t char_offsets[59];
extern uint8_t* font;
extern int32_t font_width;
extern int32_t font_height;
extern uint8_t* text;
extern double scrlval;

void scroller_init();                                  // loads the font, renders the strip
void scroller_frame(uint32_t* dest, uint32_t ticks);   // advances 3 columns and draws the band
