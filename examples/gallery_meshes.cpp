/*
 * Builds the gallery's torus, point sphere and star slab, and regroups the torus faces by
 * brightness. point_mesh allocates the vertex arrays for all three shapes, and only the torus gets
 * faces. build_torus must run before sort_faces_by_light, which refills the face arrays allocated
 * there and can then be called again for every new model matrix.
 */
#include "gallery_meshes.h"

#include <algorithm>
#include <cmath>

namespace {

// The mesh starts with no faces and a face_count of 0, which build_torus relies on when it
// appends.
gfx3d_mesh point_mesh(int count) {
    gfx3d_mesh m{};
    m.vertex_count = count;
    m.vertices = new gfx3d_vertex[count]();
    m.transformed_vertices = new gfx3d_tvertex[count]();
    return m;
}

vec3 sub(vec3 a, vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
vec3 cross(vec3 a, vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The renderers draw a face whose (b - a) x (c - a) points at the viewer.
vec3 face_normal(vec3 a, vec3 b, vec3 c) {
    return cross(sub(b, a), sub(c, a));
}

}  // namespace

void build_torus(shaded_mesh* torus, double R, double r, int around, int tube) {
    gfx3d_mesh m = point_mesh(around * tube);
    for (int i = 0; i < around; i++)
        for (int j = 0; j < tube; j++) {
            const double a = 2 * M_PI * i / around, b = 2 * M_PI * j / tube;
            const vec3 n = {std::cos(b) * std::cos(a), std::cos(b) * std::sin(a), std::sin(b)};
            m.vertices[i * tube + j] = {{(R + r * std::cos(b)) * std::cos(a),
                                         (R + r * std::cos(b)) * std::sin(a), r * std::sin(b)},
                                        n,
                                        0,
                                        0};
        }
    m.faces = new gfx3d_face[2 * around * tube];
    // Wrapping both indices joins the last ring to the first without duplicate vertices: with 36
    // rings of 18, at(36, 5) is vertex 5 again.
    auto at = [&](int i, int j) { return uint32_t((i % around) * tube + j % tube); };
    auto add = [&](uint32_t a, uint32_t b, uint32_t c) {
        const gfx3d_vertex* v = m.vertices;
        const vec3 n = face_normal(v[a].position, v[b].position, v[c].position);
        // The vertex normal points out of the tube, so a negative dot product means the triangle
        // is wound inwards; swapping two corners turns it round.
        if (vec3_dot(n, v[a].normal) < 0) std::swap(b, c);
        m.faces[m.face_count++] = {a, b, c};
    };
    for (int i = 0; i < around; i++)
        for (int j = 0; j < tube; j++) {
            add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    torus->whole = m;
    // The copy is shallow, so vertex arrays stay shared. Each shade gets room for all the faces,
    // because one shade may receive every one of them and the sort does not check bounds.
    for (gfx3d_mesh& s : torus->shade) {
        s = m;
        s.faces = new gfx3d_face[m.face_count];
        s.face_count = 0;
    }
}

void sort_faces_by_light(shaded_mesh* mesh, const mat4* model, vec3 to_light) {
    for (gfx3d_mesh& s : mesh->shade) s.face_count = 0;
    const gfx3d_mesh& m = mesh->whole;
    to_light = vec3_normalize(to_light);
    for (uint32_t f = 0; f < m.face_count; f++) {
        const gfx3d_face& face = m.faces[f];
        // Taking the normal from transformed corners includes the model's rotation; its
        // translation cancels in the subtraction.
        const vec3 a = mat4_mul_vec3(m.vertices[face.a].position, model);
        const vec3 b = mat4_mul_vec3(m.vertices[face.b].position, model);
        const vec3 c = mat4_mul_vec3(m.vertices[face.c].position, model);
        const double light =
            std::max(0.0, vec3_dot(vec3_normalize(face_normal(a, b, c)), to_light));
        // Light 0.6 gives int(4.8), shade 4. Light 1.0 would give 8, one past the end, so it is
        // held at 7; faces turned away from the light land in shade 0.
        gfx3d_mesh& s = mesh->shade[std::min(GALLERY_SHADES - 1, int(light * GALLERY_SHADES))];
        s.faces[s.face_count++] = face;
    }
}

void build_point_sphere(gfx3d_mesh* mesh, int count, double radius) {
    *mesh = point_mesh(count);
    const double golden = M_PI * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < count; i++) {
        // Equal steps in y cut a sphere into bands of equal area. The half step keeps points off
        // the poles: with 700 points, y runs from about 0.9986 to -0.9986.
        const double y = 1.0 - 2.0 * (i + 0.5) / count;
        const double ring = std::sqrt(1.0 - y * y);
        const vec3 p = {ring * std::cos(golden * i), y, ring * std::sin(golden * i)};
        mesh->vertices[i] = {{p.x * radius, p.y * radius, p.z * radius}, p, 0, 0};
    }
}

void build_star_slab(gfx3d_mesh* mesh, int count, uint32_t seed) {
    *mesh = point_mesh(count);
    // The seed wraps modulo 2^32, and its upper 24 bits divided by 2^24 give a value in [0, 1).
    // The same seed therefore yields the same stars on every run.
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1 << 24);
    };
    for (int i = 0; i < count; i++) {
        const double x = 2 * next() - 1, y = 2 * next() - 1, z = next();
        mesh->vertices[i] = {{x, y, z}, {0, 0, -1}, 0, 0};
    }
}
