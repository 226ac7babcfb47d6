#include "gallery_meshes.h"

#include <cmath>

static gfx3d_mesh point_mesh(int count) {
    gfx3d_mesh m{};
    m.vertex_count = count;
    m.vertices = new gfx3d_vertex[count]();
    m.transformed_vertices = new gfx3d_tvertex[count]();
    return m;
}

void build_torus(gfx3d_mesh parts[GALLERY_TORUS_COLOURS], double R, double r, int around,
                 int tube) {
    const gfx3d_mesh shared = point_mesh(around * tube);
    for (int i = 0; i < around; i++)
        for (int j = 0; j < tube; j++) {
            const double a = 2 * M_PI * i / around, b = 2 * M_PI * j / tube;
            const vec3 n = {std::cos(b) * std::cos(a), std::cos(b) * std::sin(a), std::sin(b)};
            shared.vertices[i * tube + j] = {
                {(R + r * std::cos(b)) * std::cos(a), (R + r * std::cos(b)) * std::sin(a),
                 r * std::sin(b)},
                n, 0, 0};
        }
    for (int c = 0; c < GALLERY_TORUS_COLOURS; c++) {
        parts[c] = shared;
        parts[c].faces = new gfx3d_face[2 * around * tube];
        parts[c].face_count = 0;
    }
    auto at = [&](int i, int j) { return uint32_t((i % around) * tube + j % tube); };
    for (int i = 0; i < around; i++)
        for (int j = 0; j < tube; j++) {
            gfx3d_mesh& m = parts[(i + 2 * j) % GALLERY_TORUS_COLOURS];
            const uint32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            m.faces[m.face_count++] = {a, c, b};
            m.faces[m.face_count++] = {a, d, c};
        }
}

void build_point_sphere(gfx3d_mesh* mesh, int count, double radius) {
    *mesh = point_mesh(count);
    const double golden = M_PI * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < count; i++) {
        const double y = 1.0 - 2.0 * (i + 0.5) / count;
        const double ring = std::sqrt(1.0 - y * y);
        const vec3 p = {ring * std::cos(golden * i), y, ring * std::sin(golden * i)};
        mesh->vertices[i] = {{p.x * radius, p.y * radius, p.z * radius}, p, 0, 0};
    }
}

void build_star_slab(gfx3d_mesh* mesh, int count, uint32_t seed) {
    *mesh = point_mesh(count);
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1 << 24);
    };
    for (int i = 0; i < count; i++) {
        const double x = 2 * next() - 1, y = 2 * next() - 1, z = next();
        mesh->vertices[i] = {{x, y, z}, {0, 0, -1}, 0, 0};
    }
}
