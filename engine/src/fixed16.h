// 16.16 fixed point in signed 32-bit integers, and the truncating double-to-int conversion.
// Every rasterizer converts and steps through these helpers only, so the rounding is stated once.
#pragma once

#include <cstdint>

// Whole units into 16.16. Shifted and added as unsigned bits: values a caller never uses (texel
// coordinates of a hostile mesh) wrap instead of overflowing; the rasterizers keep the values
// that reach the screen within +-32,767 whole units, where the result is the plain one.
constexpr int32_t fx_from_int(int32_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) << 16);
}
constexpr int32_t fx_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t fx_sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
// Whole part: the arithmetic shift rounds toward minus infinity (0x1FFFF -> 1, -1 -> -1).
constexpr int32_t fx_floor(int32_t f) {
    return f >> 16;
}

// Conversion toward zero. Only for values known to be finite and inside the int32 range.
inline int32_t trunc_to_int(double d) {
    return static_cast<int32_t>(d);
}
