// The mesh renderers' face loop: culls faces a block at a time, then walks the block's front
// faces in stored order. Private to the renderer.
#pragma once

#include <algorithm>
#include <cstdint>

#include "gfx3d_walker.h"
#include <marzipan/gfx3d.h>

namespace gfx3d_detail {

// What a mesh renderer transforms a mesh with: the Gouraud transform's matrices and light (the
// flat transform uses the model matrix alone), and the colour it is drawn in.
struct mesh_inputs {
    const mat4* model;
    const mat3* normal;  // null for the flat transform
    const vec3* light;   // null for the flat transform
    uint32_t colour;
};

// The transform of attribute set A (flat for depth alone, Gouraud otherwise) of the mesh's
// vertex_count vertices into its transformed_vertices.
template <attrs A>
void transform_mesh(gfx3d_mesh* mesh, const mesh_inputs& in) {
    if constexpr (A == attrs::depth)
        gfx3d_transform_vertices_flat(mesh, in.model);
    else
        gfx3d_transform_vertices_gouraud(mesh, in.model, in.normal, in.light);
}

// The front faces of faces[0..count-1] (tv: the n transformed vertices) that reach(ia, ib, ic)
// accepts, in face order: each is copied to front[], and their number is returned. A face with
// an index outside the mesh is dropped (its tests then read vertex 0 instead). The back-face
// test has no branch: which faces are culled depends on the data and would be mispredicted.
// reach does branch: the faces of a mesh that lie in one band come in runs.
template <class Reach>
uint32_t front_faces(const gfx3d_tvertex* tv, uint32_t n, const gfx3d_face* faces, uint32_t count,
                     gfx3d_face* front, Reach reach) {
    uint32_t length = 0;
    for (uint32_t j = 0; j < count; j++) {
        const gfx3d_face f = faces[j];
        const bool inside = (f.a < n) & (f.b < n) & (f.c < n);
        const uint32_t ia = inside ? f.a : 0, ib = inside ? f.b : 0, ic = inside ? f.c : 0;
        if (!reach(ia, ib, ic)) continue;
        front[length] = f;
        length += inside & !is_back_face(tv[ia].projected, tv[ib].projected, tv[ic].projected);
    }
    return length;
}

// Draws faces[0..count-1] in stored order, a block at a time: copies of the block's front faces
// that reach(ia, ib, ic) accepts are listed first, then drawn with corner(index).
template <attrs A, class Reach, class Corner>
void walk_faces(uint32_t* dest, double* zbuffer, const gfx3d_tvertex* tv, uint32_t n,
                const gfx3d_face* faces, uint32_t count, const paint& p, Reach reach,
                Corner corner) {
    constexpr uint32_t kBlock = 256;
    gfx3d_face front[kBlock];
    for (uint32_t first = 0; first < count; first += kBlock) {
        const uint32_t listed =
            front_faces(tv, n, faces + first, std::min(count - first, kBlock), front, reach);
        for (uint32_t k = 0; k < listed; k++) {
            const gfx3d_face& f = front[k];
            walk_front_face<A>(dest, zbuffer, corner(f.a), corner(f.b), corner(f.c), p);
        }
    }
}

}  // namespace gfx3d_detail
