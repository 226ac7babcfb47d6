// Frame and depth buffers with guard bands on both sides, corner builders and mesh helpers for
// the 3D renderer tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <marzipan/gfx3d.h>

constexpr uint32_t kFrameFill = 0x12345678;

struct RenderTarget {
    static constexpr int kGuard = 2 * GFX_WIDTH;  // elements before and after each buffer
    static constexpr double kGuardDepth = -7.25;  // nearer than anything, so never overwritten
    std::vector<uint32_t> px = std::vector<uint32_t>(GFX_FRAME_PIXELS + 2 * kGuard, kFrameFill);
    std::vector<double> z = std::vector<double>(GFX_FRAME_PIXELS + 2 * kGuard, kGuardDepth);

    RenderTarget() { gfx3d_clear_zbuffer(depth()); }
    uint32_t* dest() { return px.data() + kGuard; }
    double* depth() { return z.data() + kGuard; }
    uint32_t pixel(int x, int y) const { return px[kGuard + y * GFX_WIDTH + x]; }
    double depth_at(int x, int y) const { return z[kGuard + y * GFX_WIDTH + x]; }

    bool guards_intact() const {
        for (int k = 0; k < kGuard; k++) {
            if (px[k] != kFrameFill || px[px.size() - 1 - k] != kFrameFill) return false;
            if (z[k] != kGuardDepth || z[z.size() - 1 - k] != kGuardDepth) return false;
        }
        return true;
    }
    // Frame pixels that no longer hold the fill colour, as x + 640 y.
    std::vector<int> drawn() const {
        std::vector<int> out;
        for (int i = 0; i < GFX_FRAME_PIXELS; i++)
            if (px[kGuard + i] != kFrameFill) out.push_back(i);
        return out;
    }
    bool same_frame(const RenderTarget& o) const { return px == o.px; }
    bool same_depth(const RenderTarget& o) const { return z == o.z; }
};

// A corner whose projected coordinates map to screen column col and row row (half a pixel
// away from zero, so that truncation lands on them).
inline gfx3d_tvertex at_pixel(int col, int row, double depth, double intensity = 1.0, int u = 0,
                              int v = 0) {
    const double c = col + (col < 0 ? -0.5 : 0.5), r = row + (row < 0 ? -0.5 : 0.5);
    return {{(c - 320.0) / 180.0, (320.0 - r) / 180.0, depth}, intensity, u, v};
}

enum class variant { flat, gouraud, textured };

// One triangle through the public function of a variant (the flat one takes positions only).
inline void draw(variant which, RenderTarget& t, const gfx_image* texture, const gfx3d_tvertex& a,
                 const gfx3d_tvertex& b, const gfx3d_tvertex& c, uint32_t colour) {
    switch (which) {
        case variant::flat:
            gfx3d_flat_tri(t.dest(), t.depth(), a.projected, b.projected, c.projected, colour);
            break;
        case variant::gouraud:
            gfx3d_gouraud_tri(t.dest(), t.depth(), a, b, c, colour);
            break;
        case variant::textured:
            gfx3d_gouraud_tex_tri(t.dest(), t.depth(), texture, a, b, c);
            break;
    }
}

// Frees what gfx3d_read_mesh and gfx_loadimage allocated, and empties the record.
inline void release_mesh(gfx3d_mesh* m) {
    gfx3d_free_mesh(m);
    gfx_free_image(&m->texture);
}
