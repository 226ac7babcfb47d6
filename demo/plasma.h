// The plasma background: blue dots on every 4th column of every even row.
#pragma once

#include <cstdint>

// One sample for grid column x, grid row y at time t: a 32-bit pixel with blue only.
uint32_t plasma_pix(int x, int y, double t);
// Writes the 160 x 180 samples for tick count `ticks` at pixels (4j, 2i); nothing else. Inside a
// banded draw, only the samples on the band's rows.
void plasma_frame(uint32_t* dest, uint32_t ticks);
