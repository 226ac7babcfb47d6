/*
 * Turns lattices of points into triangle parts, and parts into OBJ text. The caller fills in a
 * grid's points, finish_grid settles which way the quads face and completes the normals, and
 * emit_grid appends the result to a part, where place can still move it. A normal of length zero
 * means "not given yet" until finish_grid has run. finalize belongs after all shaping and before
 * to_obj, because it rounds the coordinates and renumbers the vertices.
 */
#include "mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

double dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(V3 a) {
    return std::sqrt(dot(a, a));
}
V3 normalized(V3 a) {
    double l = length(a);
    return l > 0 ? a * (1.0 / l) : V3{};
}

Model make_model(std::initializer_list<const char*> part_names) {
    Model m;
    for (const char* name : part_names) {
        m.parts.emplace_back();
        m.parts.back().name = name;
    }
    return m;
}

// Normals start at zero so that finish_grid computes them, and s and t stay empty. A caller that
// fills s must fill t to the same length, because emit_grid tests s alone.
Grid make_grid(int rows, int cols, bool wrap_cols, bool wrap_rows) {
    Grid g;
    g.rows = rows;
    g.cols = cols;
    g.wrap_cols = wrap_cols;
    g.wrap_rows = wrap_rows;
    g.points.resize(size_t(rows) * cols);
    g.normals.resize(size_t(rows) * cols);
    return g;
}

namespace {

struct Quad {
    int i00, i01, i11, i10;
};

// Visits every quad of rows [r0, r1) and columns [c0, c1), wrapping where the grid wraps.
template <typename F>
void for_each_quad(const Grid& g, int r0, int r1, int c0, int c1, F&& visit) {
    for (int r = r0; r < r1; r++) {
        // The modulo closes a wrapped direction: in a 3 x 4 grid with wrapped columns, the quad at
        // row 0, column 3 is {3, 0, 4, 7}. It applies to every grid, so callers keep r1 and c1
        // within quad_rows and quad_cols when the grid does not wrap.
        int rn = (r + 1) % g.rows;
        for (int c = c0; c < c1; c++) {
            int cn = (c + 1) % g.cols;
            visit(Quad{r * g.cols + c, r * g.cols + cn, rn * g.cols + cn, rn * g.cols + c});
        }
    }
}
int quad_rows(const Grid& g) {
    return g.wrap_rows ? g.rows : g.rows - 1;
}
int quad_cols(const Grid& g) {
    return g.wrap_cols ? g.cols : g.cols - 1;
}

}  // namespace

void finish_grid(Grid& g) {
    // Measuring from the mean point gives the volume a useful sign for open surfaces too. The grid
    // needs at least one point, since the count is a divisor.
    V3 centre;
    for (V3 p : g.points) centre = centre + p;
    centre = centre * (1.0 / double(g.points.size()));
    // With normals given, the quads turn to agree with them; otherwise outward, so that the
    // surface encloses a positive volume.
    bool given = false;
    for (V3 n : g.normals) given = given || length(n) > 0;
    double volume = 0, agreement = 0;
    for_each_quad(g, 0, quad_rows(g), 0, quad_cols(g), [&](Quad q) {
        V3 a = g.points[q.i00] - centre, b = g.points[q.i01] - centre;
        V3 c = g.points[q.i11] - centre, d = g.points[q.i10] - centre;
        volume += dot(a, cross(b, c)) + dot(a, cross(c, d));
        V3 n = g.normals[q.i00] + g.normals[q.i01] + g.normals[q.i11] + g.normals[q.i10];
        agreement += dot(n, cross(b - a, c - a) + cross(c - a, d - a));
    });
    g.flip = given ? agreement < 0 : volume < 0;

    std::vector<V3> sum(g.points.size());
    for_each_quad(g, 0, quad_rows(g), 0, quad_cols(g), [&](Quad q) {
        const V3* p = g.points.data();
        for (auto [a, b, c] : {std::array{q.i00, q.i01, q.i11}, std::array{q.i00, q.i11, q.i10}}) {
            // The cross product is twice the triangle's area long, so adding it unnormalized
            // weights large faces more, and a collapsed triangle at a pole adds nothing.
            V3 n = cross(p[b] - p[a], p[c] - p[a]);
            if (g.flip) n = n * -1.0;
            sum[a] = sum[a] + n;
            sum[b] = sum[b] + n;
            sum[c] = sum[c] + n;
        }
    });
    for (int r = 0; r < g.rows; r++) {
        // The points of a pole coincide but are separate entries, each with the faces of its own
        // column only. Summing the row gives them one direction, so no creases show at the tip.
        bool pole = true;
        V3 row_sum;
        for (int c = 0; c < g.cols; c++) {
            pole = pole && length(g.at(r, c) - g.at(r, 0)) < 1e-9;
            row_sum = row_sum + sum[size_t(r) * g.cols + c];
        }
        for (int c = 0; c < g.cols; c++) {
            V3& n = g.normal_at(r, c);
            if (length(n) > 0) continue;
            n = normalized(pole ? row_sum : sum[size_t(r) * g.cols + c]);
        }
    }
}

void emit_grid(const Grid& g, Part& part, int r0, int r1, int c0, int c1) {
    if (r1 < 0) r1 = quad_rows(g);
    if (c1 < 0) c1 = quad_cols(g);
    uint32_t base = uint32_t(part.vertices.size());
    // Every point is copied even when only some quads are emitted, so a quad's indices need just
    // base added; finalize drops the vertices left unused.
    for (size_t i = 0; i < g.points.size(); i++) {
        MeshVertex v{g.points[i], g.normals[i]};
        if (!g.s.empty()) {
            v.s = g.s[i];
            v.t = g.t[i];
        }
        part.vertices.push_back(v);
    }
    for_each_quad(g, r0, r1, c0, c1, [&](Quad q) {
        uint32_t a = base + q.i00, b = base + q.i01, c = base + q.i11, d = base + q.i10;
        if (g.flip) {
            part.triangles.push_back({a, c, b});
            part.triangles.push_back({a, d, c});
        } else {
            part.triangles.push_back({a, b, c});
            part.triangles.push_back({a, c, d});
        }
    });
}

void add_surface(Part& part, Grid g) {
    finish_grid(g);
    emit_grid(g, part);
}

namespace {
// The order matters, as turns about different axes do not commute. At 90 degrees, yaw takes +z to
// +x, pitch takes +y to +z and roll takes +x to +y.
V3 rotate(V3 p, const Placement& w) {
    double cy = std::cos(w.yaw), sy = std::sin(w.yaw);
    p = {cy * p.x + sy * p.z, p.y, -sy * p.x + cy * p.z};
    double cx = std::cos(w.pitch), sx = std::sin(w.pitch);
    p = {p.x, cx * p.y - sx * p.z, sx * p.y + cx * p.z};
    double cz = std::cos(w.roll), sz = std::sin(w.roll);
    return {cz * p.x - sz * p.y, sz * p.x + cz * p.y, p.z};
}
}  // namespace

// Take first from the vertex count before adding the new surface, so that earlier ones stay put.
// Scale components must be nonzero, as the normals are divided by them, and an odd number of
// negative ones would mirror the shape without reversing its triangles.
void place(Part& part, size_t first, const Placement& where) {
    V3 k = where.scale;
    for (size_t i = first; i < part.vertices.size(); i++) {
        MeshVertex& v = part.vertices[i];
        v.position = rotate({v.position.x * k.x, v.position.y * k.y, v.position.z * k.z}, where) +
                     where.offset;
        // Normals go through the inverse transpose of the scale.
        v.normal =
            normalized(rotate({v.normal.x / k.x, v.normal.y / k.y, v.normal.z / k.z}, where));
    }
}

void scale_model(Model& model, double factor) {
    for (Part& part : model.parts)
        for (MeshVertex& v : part.vertices) v.position = v.position * factor;
}

double max_radius(const Model& model) {
    double r = 0;
    for (const Part& part : model.parts)
        for (const MeshVertex& v : part.vertices) r = std::max(r, length(v.position));
    return r;
}

namespace {
// Six decimals, as written; adding 0.0 turns a rounded -0 into +0.
double snap(double x) {
    return std::round(x * 1e6) / 1e6 + 0.0;
}
}  // namespace

// Rounding comes first so that the area test sees the coordinates the file will hold. Vertex
// indices noted before this call are not valid after it.
void finalize(Model& model) {
    for (Part& part : model.parts) {
        for (MeshVertex& v : part.vertices) {
            v.position = {snap(v.position.x), snap(v.position.y), snap(v.position.z)};
            V3 n = normalized(v.normal);
            v.normal = {snap(n.x), snap(n.y), snap(n.z)};
            v.s = snap(v.s);
            v.t = snap(v.t);
        }
        std::vector<std::array<uint32_t, 3>> kept;
        for (auto tri : part.triangles) {
            const V3 a = part.vertices[tri[0]].position;
            V3 n = cross(part.vertices[tri[1]].position - a, part.vertices[tri[2]].position - a);
            // At a pole, one of the two triangles in each quad has two equal corners and is
            // dropped here.
            if (length(n) > 1e-8) kept.push_back(tri);
        }
        // Vertices are renumbered in order of first use, with -1 for one not yet copied: triangles
        // {5, 2, 7} and {5, 7, 9} become {0, 1, 2} and {0, 2, 3}.
        std::vector<int64_t> remap(part.vertices.size(), -1);
        std::vector<MeshVertex> used;
        for (auto& tri : kept)
            for (uint32_t& i : tri) {
                if (remap[i] < 0) {
                    remap[i] = int64_t(used.size());
                    used.push_back(part.vertices[i]);
                }
                i = uint32_t(remap[i]);
            }
        part.vertices = std::move(used);
        part.triangles = std::move(kept);
    }
}

std::string to_obj(const Model& model, const std::string& header) {
    std::string out = "# " + header + "\n";
    char line[160];
    // OBJ indices start at 1 and run on through the whole file. Texture coordinates count
    // separately, since untextured parts write none: after 100 untextured vertices, a textured
    // part's triangle {0, 1, 2} is written as f 101/1/101 102/2/102 103/3/103.
    size_t first = 1, first_vt = 1;
    for (const Part& part : model.parts) {
        out += "o " + part.name + "\n";
        for (const MeshVertex& v : part.vertices) {
            std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", v.position.x, v.position.y,
                          v.position.z);
            out += line;
        }
        for (const MeshVertex& v : part.vertices) {
            std::snprintf(line, sizeof line, "vn %.6f %.6f %.6f\n", v.normal.x, v.normal.y,
                          v.normal.z);
            out += line;
        }
        if (part.textured)
            for (const MeshVertex& v : part.vertices) {
                std::snprintf(line, sizeof line, "vt %.6f %.6f\n", v.s, v.t);
                out += line;
            }
        for (auto tri : part.triangles) {
            size_t a = first + tri[0], b = first + tri[1], c = first + tri[2];
            size_t ta = first_vt + tri[0], tb = first_vt + tri[1], tc = first_vt + tri[2];
            if (part.textured)
                std::snprintf(line, sizeof line, "f %zu/%zu/%zu %zu/%zu/%zu %zu/%zu/%zu\n", a, ta,
                              a, b, tb, b, c, tc, c);
            else
                std::snprintf(line, sizeof line, "f %zu//%zu %zu//%zu %zu//%zu\n", a, a, b, b, c,
                              c);
            out += line;
        }
        first += part.vertices.size();
        if (part.textured) first_vt += part.vertices.size();
    }
    return out;
}
