#include "plasma.h"

#include <algorithm>
#include <cmath>

#include <marzipan/bands.h>
#include <marzipan/gfx.h>

namespace {
constexpr int kGridColumns = 160;
constexpr int kGridRows = 180;

// The low 16 bits of N << 8 put N in the blue byte; N = 256 wraps to 0.
uint32_t plasma_value(double a, double b) {
    const double s = 128.0 + (b * a) * 128.0;
    const int32_t n = static_cast<int32_t>(s);
    return static_cast<uint32_t>(n << 8) & 0xFFFFu;
}
}  // namespace

uint32_t plasma_pix(int x, int y, double t) {
    const double X = x;
    const double Y = y;
    const double a = std::sin((X / 16.0 + std::sin(Y / 32.0 + t) * 8.0) + 4.0 * t);
    const double b = std::cos((Y / 44.0 + t) + std::sin(Y / 110.0 + t / 55.0) * (X / 44.0));
    return plasma_value(a, b);
}

// Same arithmetic as plasma_pix, operation for operation; only the terms that depend on the row
// alone or the column alone are hoisted out of the inner loop. Only the grid rows that land in
// the calling thread's band are drawn.
void plasma_frame(uint32_t* dest, uint32_t ticks) {
    const double t = static_cast<double>(ticks) / 499.0;
    const double four_t = 4.0 * t;
    const double t_55 = t / 55.0;
    double x_16[kGridColumns];
    double x_44[kGridColumns];
    for (int j = 0; j < kGridColumns; j++) {
        const double X = j;
        x_16[j] = X / 16.0;
        x_44[j] = X / 44.0;
    }
    const gfx_band band = gfx_band_current();
    const int first = (band.first_row + 1) / 2;  // grid row i lands on pixel row 2i
    const int end = std::min((band.end_row + 1) / 2, kGridRows);
    for (int i = first; i < end; i++) {
        const double Y = i;
        const double wave_a = std::sin(Y / 32.0 + t) * 8.0;
        const double base_b = Y / 44.0 + t;
        const double wave_b = std::sin(Y / 110.0 + t_55);
        uint32_t* row = dest + 2 * i * GFX_WIDTH;
        for (int j = 0; j < kGridColumns; j++) {
            const double a = std::sin((x_16[j] + wave_a) + four_t);
            const double b = std::cos(base_b + wave_b * x_44[j]);
            row[4 * j] = plasma_value(a, b);
        }
    }
}
