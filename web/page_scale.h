// How large the page shows the 640 x 360 picture: in device pixels, the largest whole multiple
// that fits the viewport, as long as that multiple is at least the picture's size in CSS pixels
// (so a phone's high-density screen does not get a postage stamp); otherwise the fraction that
// just fits, the aspect ratio kept. Whole multiples stay sharp (pixelated), fractions are
// smoothed. The page centres the picture on black.
#pragma once

#include <cmath>

#include <marzipan/gfx.h>

// The scale in device pixels per picture pixel for a viewport of width x height CSS pixels
// with `ratio` device pixels per CSS pixel. A viewport or ratio that is not a positive number
// counts as 1 (nothing to fit).
inline double page_scale(double width, double height, double ratio) {
    if (!(ratio > 0) || !std::isfinite(ratio)) ratio = 1;
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return 1;
    const double fit = std::fmin(width * ratio / GFX_WIDTH, height * ratio / GFX_HEIGHT);
    const double whole = std::floor(fit);
    return whole >= ratio ? whole : fit;
}
