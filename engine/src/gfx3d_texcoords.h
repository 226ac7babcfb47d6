// Texel coordinates from unscaled ones: the one formula the loaders, the shape builders and
// gfx3d_set_texture share, so that a texture given after loading scales them to the same bits.
// Private to the renderer.
#pragma once

#include <cstdint>
#include <cstdlib>

#include <marzipan/gfx3d.h>

namespace gfx3d_detail {

// A single-precision texel product truncated toward zero; NaN and values outside the int32
// range give -2147483648.
inline int32_t texel_from_float(float f) {
    if (f >= -2147483648.0f && f < 2147483648.0f) return static_cast<int32_t>(f);
    return INT32_MIN;
}

// u and v of a vertex whose unscaled coordinates are s, t, for a texture of width x height:
// s runs left to right, t from the bottom row (0) to the top row (1). Single precision.
inline void scale_texcoord(float s, float t, const gfx_image& texture, gfx3d_vertex* out) {
    const float width = static_cast<float>(texture.width);
    const float height = static_cast<float>(texture.height);
    out->u = texel_from_float(width * s);
    out->v = texel_from_float(height * (1.0f - t));
}

// count vertices followed, with_texcoords, by count texcoords in the same allocation
// (*texcoords points to them): freeing the vertices frees both, so code that frees a record's
// arrays one by one frees them too. Without room for both, the vertices alone (*texcoords
// null). Zeroed when `zeroed`. Null for a count of 0 or when even the vertices cannot be
// allocated.
inline gfx3d_vertex* allocate_vertices(uint32_t count, bool with_texcoords, bool zeroed,
                                       gfx3d_texcoord** texcoords) {
    static_assert(sizeof(gfx3d_vertex) % alignof(gfx3d_texcoord) == 0);
    *texcoords = nullptr;
    if (count == 0) return nullptr;
    auto get = [zeroed](size_t bytes) {
        return zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
    };
    const size_t n = count;
    if (void* both =
            with_texcoords ? get(n * (sizeof(gfx3d_vertex) + sizeof(gfx3d_texcoord))) : nullptr) {
        auto* vertices = static_cast<gfx3d_vertex*>(both);
        *texcoords = reinterpret_cast<gfx3d_texcoord*>(vertices + n);
        return vertices;
    }
    return static_cast<gfx3d_vertex*>(get(n * sizeof(gfx3d_vertex)));
}

// Every vertex with texcoords, scaled to the record's texture.
inline void scale_texcoords(gfx3d_mesh* mesh) {
    if (!mesh->vertices || !mesh->texcoords) return;
    for (uint32_t i = 0; i < mesh->vertex_count; i++)
        scale_texcoord(mesh->texcoords[i].s, mesh->texcoords[i].t, mesh->texture,
                       &mesh->vertices[i]);
}

}  // namespace gfx3d_detail
