// Mesh records: releasing what the loaders allocated.
#include <cstdlib>

#include <marzipan/gfx3d.h>

void gfx3d_free_mesh(gfx3d_mesh* mesh) {
    if (!mesh) return;
    std::free(mesh->vertices);
    std::free(mesh->transformed_vertices);
    std::free(mesh->faces);
    const gfx_image texture = mesh->texture;
    *mesh = gfx3d_mesh{};
    mesh->texture = texture;
}
