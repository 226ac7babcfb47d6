// Mesh records: arrays allocated and released, and textures given after loading.
#include <cstdlib>

#include "gfx3d_texcoords.h"
#include <marzipan/gfx3d.h>

namespace {

// count zeroed elements of T; null for none. False when the allocation fails.
template <class T>
bool zeroed(int count, T** out) {
    *out = nullptr;
    if (count == 0) return true;
    *out = static_cast<T*>(std::calloc(static_cast<size_t>(count), sizeof(T)));
    return *out != nullptr;
}

}  // namespace

void gfx3d_free_mesh(gfx3d_mesh* mesh) {
    if (!mesh) return;
    std::free(mesh->vertices);
    std::free(mesh->transformed_vertices);
    std::free(mesh->faces);  // texcoords live in the vertices' allocation
    const gfx_image texture = mesh->texture;
    *mesh = gfx3d_mesh{};
    mesh->texture = texture;
}

bool gfx3d_mesh_alloc(gfx3d_mesh* mesh, int vertex_count, int face_count) {
    if (!mesh || vertex_count < 0 || face_count < 0) return false;
    gfx3d_mesh m{};
    m.vertices = gfx3d_detail::allocate_vertices(uint32_t(vertex_count), true, true, &m.texcoords);
    const bool allocated = (vertex_count == 0 || m.texcoords) &&
                           zeroed(vertex_count, &m.transformed_vertices) &&
                           zeroed(face_count, &m.faces);
    if (!allocated) {
        gfx3d_free_mesh(&m);
        return false;
    }
    m.vertex_count = static_cast<uint32_t>(vertex_count);
    m.face_count = static_cast<uint32_t>(face_count);
    m.texture = mesh->texture;
    *mesh = m;
    return true;
}

void gfx3d_set_texture(gfx3d_mesh* mesh, const gfx_image* texture) {
    if (!mesh) return;
    mesh->texture = texture ? *texture : gfx_image{};
    gfx3d_detail::scale_texcoords(mesh);
}
