// Lines, rectangle outlines, circles, discs and triangles.
#include "gfx.h"

// A namespace-scope const is private to its file by default; the extern declaration in the header
// gives this table external linkage.
const int32_t circletab[1024] = {};

void gfx_line(uint32_t*, int, int, int, int, uint32_t) {}
void gfx_rect(uint32_t*, int, int, int, int, uint32_t) {}
void gfx_circle(uint32_t*, int, int, int, uint32_t) {}
void gfx_fillcircle(uint32_t*, int, int, int, uint32_t) {}
void gfx_tri(uint32_t*, int, int, int, int, int, int, uint32_t) {}
void gfx_filltri(uint32_t*, int, int, int, int, int, int, uint32_t) {}
