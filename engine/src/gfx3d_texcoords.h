// Texel coordinates from unscaled ones: the one formula the loaders, the shape builders and
// gfx3d_set_texture share, so that a texture given after loading scales them to the same bits.
// Private to the renderer.
#pragma once

#include <cstdint>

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

// Every vertex with texcoords, scaled to the record's texture.
inline void scale_texcoords(gfx3d_mesh* mesh) {
    if (!mesh->vertices || !mesh->texcoords) return;
    for (uint32_t i = 0; i < mesh->vertex_count; i++)
        scale_texcoord(mesh->texcoords[i].s, mesh->texcoords[i].t, mesh->texture,
                       &mesh->vertices[i]);
}

}  // namespace gfx3d_detail
