// Per-thread scratch arrays of the mesh renderers, kept from draw to draw so that drawing
// allocates only when a mesh is larger than any before it. Private to the renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "band_rows.h"
#include <marzipan/gfx3d.h>

namespace gfx3d_detail {

// count elements of T in the calling thread's scratch; null when that allocation fails.
template <class T>
T* thread_scratch(uint32_t count) {
    thread_local std::unique_ptr<T[]> items;
    thread_local uint32_t capacity = 0;
    if (count > capacity) {
        items.reset(new (std::nothrow) T[count]);
        capacity = items ? count : 0;
    }
    return items.get();
}

// Where a mesh's vertices are transformed to: its own transformed_vertices, which copies of the
// record share; or, while other bands draw the same meshes at the same time, the calling
// thread's scratch (null when that cannot be allocated).
inline gfx3d_tvertex* transform_target(const gfx3d_mesh& mesh) {
    if (!gfx_band_detail::shared_with_other_bands()) return mesh.transformed_vertices;
    return thread_scratch<gfx3d_tvertex>(mesh.vertex_count);
}

}  // namespace gfx3d_detail
