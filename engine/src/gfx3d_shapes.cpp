// Meshes built from shapes: a cube, a UV sphere, a torus and a plane.
//
// Every face (a, b, c) has (b - a) x (c - a) pointing outwards, which in the renderer's view
// space (x right, y up, z away from the viewer) is a face running clockwise on screen when seen
// from outside: a front face. Grid shapes walk their rows and columns so that, seen from
// outside, the next column lies to the right and the texture's s grows with it; t grows upwards.
#include <cmath>

#include "gfx3d_texcoords.h"
#include <marzipan/gfx3d.h>

namespace {

constexpr int kMaxDivisions = 1024;
constexpr double kPi = 3.14159265358979323846;

bool positive_size(double s) {
    return std::isfinite(s) && s > 0.0;
}

bool divisions_within(int n, int lowest) {
    return n >= lowest && n <= kMaxDivisions;
}

// Allocates a record of the given counts, lets fill() write its vertices, texcoords and faces,
// scales the texcoords to the texture mesh holds and hands the record over.
template <class Fill>
bool build(gfx3d_mesh* mesh, int vertex_count, int face_count, Fill fill) {
    if (!mesh) return false;
    gfx3d_mesh m{};
    m.texture = mesh->texture;
    if (!gfx3d_mesh_alloc(&m, vertex_count, face_count)) return false;
    fill(m.vertices, m.texcoords, m.faces);
    gfx3d_detail::scale_texcoords(&m);
    *mesh = m;
    return true;
}

// Column-major grid of (columns + 1) x (rows + 1) vertices: index of column c, row r.
struct grid {
    int rows;
    uint32_t at(int c, int r) const { return static_cast<uint32_t>(c * (rows + 1) + r); }
};

// The two faces of the grid square whose lower left corner (as seen from outside) is column c,
// row r, where rows grow upwards: clockwise on screen.
void upward_square(const grid& g, int c, int r, gfx3d_face*& out) {
    const uint32_t p00 = g.at(c, r), p10 = g.at(c + 1, r), p01 = g.at(c, r + 1),
                   p11 = g.at(c + 1, r + 1);
    *out++ = {p00, p01, p11};
    *out++ = {p00, p11, p10};
}

}  // namespace

bool gfx3d_mesh_cube(gfx3d_mesh* mesh, double size) {
    if (!positive_size(size)) return false;
    const double h = size / 2;
    // Each side: its outward normal n, and the directions right (r) and up (u) on it as seen
    // from outside.
    struct side {
        vec3 n, r, u;
    };
    static constexpr side kSides[6] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    return build(mesh, 24, 12, [&](gfx3d_vertex* v, gfx3d_texcoord* tc, gfx3d_face* f) {
        for (uint32_t k = 0; k < 6; k++) {
            const side& s = kSides[k];
            // Lower left, lower right, upper right, upper left: each component is 0 or +-h.
            static constexpr float kCorner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (uint32_t c = 0; c < 4; c++) {
                const double a = kCorner[c][0] * 2 - 1, b = kCorner[c][1] * 2 - 1;
                v[4 * k + c].position = {h * (s.n.x + a * s.r.x + b * s.u.x),
                                         h * (s.n.y + a * s.r.y + b * s.u.y),
                                         h * (s.n.z + a * s.r.z + b * s.u.z)};
                v[4 * k + c].normal = s.n;
                tc[4 * k + c] = {kCorner[c][0], kCorner[c][1]};
            }
            const uint32_t q = 4 * k;
            f[2 * k] = {q, q + 3, q + 2};
            f[2 * k + 1] = {q, q + 2, q + 1};
        }
    });
}

bool gfx3d_mesh_sphere(gfx3d_mesh* mesh, double radius, int segments, int rings) {
    if (!positive_size(radius) || !divisions_within(segments, 3) || !divisions_within(rings, 2))
        return false;
    const int vertices = (segments + 1) * (rings + 1), faces = 2 * segments * (rings - 1);
    return build(mesh, vertices, faces, [&](gfx3d_vertex* v, gfx3d_texcoord* tc, gfx3d_face* f) {
        // Column j runs around y (phi, to the right seen from outside), row i from the top pole
        // down (theta). The last column repeats the first one's positions.
        for (int j = 0; j <= segments; j++) {
            const double phi = 2 * kPi * (j % segments) / segments;
            for (int i = 0; i <= rings; i++) {
                const double theta = kPi * i / rings;
                vec3 n = {std::sin(theta) * std::cos(phi), std::cos(theta),
                          std::sin(theta) * std::sin(phi)};
                if (i == 0 || i == rings) n = {0.0, i == 0 ? 1.0 : -1.0, 0.0};  // poles exactly
                gfx3d_vertex& out = v[j * (rings + 1) + i];
                out.position = {radius * n.x, radius * n.y, radius * n.z};
                out.normal = n;
                tc[j * (rings + 1) + i] = {static_cast<float>(j) / segments,
                                           1.0f - static_cast<float>(i) / rings};
            }
        }
        // Rows grow downwards here: column j, row i is the upper left corner of its square.
        auto at = [&](int j, int i) { return static_cast<uint32_t>(j * (rings + 1) + i); };
        for (int j = 0; j < segments; j++)
            for (int i = 0; i < rings; i++) {
                const uint32_t tl = at(j, i), tr = at(j + 1, i), bl = at(j, i + 1),
                               br = at(j + 1, i + 1);
                if (i > 0) *f++ = {tl, tr, br};          // none at the top pole: tl, tr meet
                if (i < rings - 1) *f++ = {tl, br, bl};  // none at the bottom: bl, br meet
            }
    });
}

bool gfx3d_mesh_torus(gfx3d_mesh* mesh, double major, double minor, int segments, int sides) {
    if (!positive_size(major) || !positive_size(minor) || !(minor < major) ||
        !divisions_within(segments, 3) || !divisions_within(sides, 3))
        return false;
    const int vertices = (segments + 1) * (sides + 1), faces = 2 * segments * sides;
    return build(mesh, vertices, faces, [&](gfx3d_vertex* v, gfx3d_texcoord* tc, gfx3d_face* f) {
        // Column i around y (to the right seen from outside), row j around the tube from the
        // outer equator upwards. The last column and row repeat the first ones' positions.
        const grid g{sides};
        for (int i = 0; i <= segments; i++) {
            const double phi = 2 * kPi * (i % segments) / segments;
            for (int j = 0; j <= sides; j++) {
                const double psi = 2 * kPi * (j % sides) / sides;
                const vec3 n = {std::cos(psi) * std::cos(phi), std::sin(psi),
                                std::cos(psi) * std::sin(phi)};
                gfx3d_vertex& out = v[g.at(i, j)];
                out.position = {major * std::cos(phi) + minor * n.x, minor * n.y,
                                major * std::sin(phi) + minor * n.z};
                out.normal = n;
                tc[g.at(i, j)] = {static_cast<float>(i) / segments, static_cast<float>(j) / sides};
            }
        }
        for (int i = 0; i < segments; i++)
            for (int j = 0; j < sides; j++) upward_square(g, i, j, f);
    });
}

bool gfx3d_mesh_plane(gfx3d_mesh* mesh, double width, double depth, int columns, int rows) {
    if (!positive_size(width) || !positive_size(depth) || !divisions_within(columns, 1) ||
        !divisions_within(rows, 1))
        return false;
    const int vertices = (columns + 1) * (rows + 1), faces = 2 * columns * rows;
    return build(mesh, vertices, faces, [&](gfx3d_vertex* v, gfx3d_texcoord* tc, gfx3d_face* f) {
        // Seen from above with +z up on screen, x runs to the right: column c along x, row r
        // along z.
        const grid g{rows};
        for (int c = 0; c <= columns; c++)
            for (int r = 0; r <= rows; r++) {
                const double s = static_cast<double>(c) / columns,
                             t = static_cast<double>(r) / rows;
                v[g.at(c, r)].position = {width * (s - 0.5), 0.0, depth * (t - 0.5)};
                v[g.at(c, r)].normal = {0.0, 1.0, 0.0};
                tc[g.at(c, r)] = {static_cast<float>(s), static_cast<float>(t)};
            }
        for (int c = 0; c < columns; c++)
            for (int r = 0; r < rows; r++) upward_square(g, c, r, f);
    });
}
