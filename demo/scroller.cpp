#include "scroller.h"

const char* message = "";
uint8_t char_widths[59];
int32_t char_offsets[59];
uint8_t* font;
int32_t font_width;
int32_t font_height;
uint8_t* text;
double scrlval;

void scroller_init() {}
void scroller_frame(uint32_t*, uint32_t) {}
