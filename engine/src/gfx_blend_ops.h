// The blend formulas of gfx.h ("Blending"), per pixel. Private to the engine.
#pragma once

#include <cstdint>

namespace gfx_blend_detail {

// A source colour prepared once for many pixels: per channel s * a + 127 (alpha form) or
// (s * a + 127) / 255 (additive form), and the alpha a.
struct source {
    uint32_t r, g, b, a;
};

inline uint32_t channel(uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFFu;
}

inline source alpha_source(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return {r * a + 127, g * a + 127, b * a + 127, a};
}

inline source add_source(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return {(r * a + 127) / 255, (g * a + 127) / 255, (b * a + 127) / 255, a};
}

inline source alpha_source(uint32_t colour) {
    return alpha_source(colour >> 24, channel(colour, 16), channel(colour, 8), colour & 0xFFu);
}

inline source add_source(uint32_t colour) {
    return add_source(colour >> 24, channel(colour, 16), channel(colour, 8), colour & 0xFFu);
}

inline uint32_t blend_alpha(uint32_t dest, const source& s) {
    const uint32_t keep = 255 - s.a;
    const uint32_t r = (s.r + channel(dest, 24) * keep) / 255;
    const uint32_t g = (s.g + channel(dest, 16) * keep) / 255;
    const uint32_t b = (s.b + channel(dest, 8) * keep) / 255;
    const uint32_t a = s.a + (channel(dest, 0) * keep + 127) / 255;
    return r << 24 | g << 16 | b << 8 | a;
}

inline uint32_t saturate(uint32_t v) {
    return v > 255 ? 255 : v;
}

inline uint32_t blend_add(uint32_t dest, const source& s) {
    const uint32_t r = saturate(channel(dest, 24) + s.r);
    const uint32_t g = saturate(channel(dest, 16) + s.g);
    const uint32_t b = saturate(channel(dest, 8) + s.b);
    const uint32_t a = saturate(channel(dest, 0) + s.a);
    return r << 24 | g << 16 | b << 8 | a;
}

// How a drawer combines one source texel (RGBA samples) with the destination pixel.
struct copy_texel {  // the plain drawers: alpha 0 skipped, the rest opaque with alpha byte 0
    static void store(uint32_t* p, const uint8_t* t) {
        if (t[3] != 0) *p = uint32_t(t[0]) << 24 | uint32_t(t[1]) << 16 | uint32_t(t[2]) << 8;
    }
};
struct alpha_texel {
    static void store(uint32_t* p, const uint8_t* t) {
        if (t[3] != 0) *p = blend_alpha(*p, alpha_source(t[0], t[1], t[2], t[3]));
    }
};
struct add_texel {
    static void store(uint32_t* p, const uint8_t* t) {
        if (t[3] != 0) *p = blend_add(*p, add_source(t[0], t[1], t[2], t[3]));
    }
};

}  // namespace gfx_blend_detail
