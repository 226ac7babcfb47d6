// Triangle meshes for the asset generator: parts (one per OBJ object), smooth surface grids,
// and the Wavefront OBJ writer.
//
// Conventions: y up, +z toward the viewer, triangles counter-clockwise seen from outside.
// Positions are snapped to the OBJ's six decimals before degenerate triangles are dropped, so
// the file never holds a triangle that collapses on reading.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

struct V3 {
    double x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline V3 operator-(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline V3 operator*(V3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline V3 operator*(double s, V3 a) {
    return a * s;
}
double dot(V3 a, V3 b);
V3 cross(V3 a, V3 b);
double length(V3 a);
V3 normalized(V3 a);  // the zero vector stays zero

struct MeshVertex {
    V3 position;
    V3 normal;
    double s = 0, t = 0;  // texture coordinates, written only for textured parts
};

struct Part {
    std::string name;
    bool textured = false;
    std::vector<MeshVertex> vertices;
    std::vector<std::array<uint32_t, 3>> triangles;
};

struct Model {
    std::vector<Part> parts;  // in the order the importer must yield them
};
Model make_model(std::initializer_list<const char*> part_names);  // empty parts, so named

// A rows x cols lattice of points; columns wrap around when `wrap_cols` (a surface of
// revolution, a tube), rows when `wrap_rows` (a torus). Quads run (r,c) (r,c+1) (r+1,c+1)
// (r+1,c); `flip` reverses them.
struct Grid {
    int rows = 0, cols = 0;
    bool wrap_cols = true, wrap_rows = false, flip = false;
    std::vector<V3> points, normals;
    std::vector<double> s, t;  // optional texture coordinates per point
    V3& at(int r, int c) { return points[size_t(r) * cols + c]; }
    V3& normal_at(int r, int c) { return normals[size_t(r) * cols + c]; }
};

Grid make_grid(int rows, int cols, bool wrap_cols, bool wrap_rows = false);
// Turns the quads to face the way the given normals point or, without normals, outward (the
// surface encloses positive volume); then fills every normal left at zero from the
// area-weighted normals of the faces around it. A row whose points all coincide (a pole) shares
// one normal.
void finish_grid(Grid& g);
// Emits the quads of rows [r0, r1) and columns [c0, c1) (-1: to the end) into `part`.
void emit_grid(const Grid& g, Part& part, int r0 = 0, int r1 = -1, int c0 = 0, int c1 = -1);
void add_surface(Part& part, Grid g);  // finish_grid + emit_grid of the whole grid

// Applies x' = R * (x * scale) + offset to a part's new vertices from index `first` on.
struct Placement {
    V3 offset;
    V3 scale{1, 1, 1};
    double yaw = 0, pitch = 0, roll = 0;  // about y, then x, then z
};
void place(Part& part, size_t first, const Placement& where);
void scale_model(Model& model, double factor);
double max_radius(const Model& model);  // farthest vertex from the origin

// Snaps positions, drops degenerate triangles and unused vertices.
void finalize(Model& model);
std::string to_obj(const Model& model, const std::string& header);
