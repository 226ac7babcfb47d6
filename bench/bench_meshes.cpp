/*
 * Sweeps a circle along a closed knot curve to make tube meshes, and loads mesh files from a
 * directory taken from the environment or the build. Both public getters keep their results in
 * function-local maps and return references, which stay valid as more entries are added because
 * map nodes do not move. A failed build or load is cached too, with `loaded` false, so callers
 * test that flag before using the mesh or its height. The maps are filled without a lock, so first
 * requests must not run concurrently.
 */
#include "bench_meshes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <utility>

namespace {

constexpr double kTubeRadius = 0.7;
constexpr double kWidth = 1.5;

vec3 add(vec3 a, vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
vec3 sub(vec3 a, vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
vec3 scale(vec3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
vec3 cross(vec3 a, vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The trefoil's centre line, in the xy plane (facing the viewer) with depth along z.
vec3 knot_point(double t) {
    const double r = 2.0 + std::cos(3.0 * t);
    return {kWidth * r * std::cos(2.0 * t), r * std::sin(2.0 * t), -std::sin(3.0 * t)};
}

double y_extent(const gfx3d_mesh& m) {
    // With no vertices these sentinels survive and the result is -2e300, not zero.
    double lo = 1e300, hi = -1e300;
    for (uint32_t i = 0; i < m.vertex_count; i++) {
        lo = std::min(lo, m.vertices[i].position.y);
        hi = std::max(hi, m.vertices[i].position.y);
    }
    return hi - lo;
}

bench_mesh make_knot(int along, int around) {
    bench_mesh b;
    gfx3d_mesh& m = b.mesh;
    m.vertex_count = uint32_t(along) * uint32_t(around);
    m.face_count = 2 * m.vertex_count;
    m.vertices = static_cast<gfx3d_vertex*>(std::malloc(m.vertex_count * sizeof(gfx3d_vertex)));
    m.transformed_vertices =
        static_cast<gfx3d_tvertex*>(std::malloc(m.vertex_count * sizeof(gfx3d_tvertex)));
    m.faces = static_cast<gfx3d_face*>(std::malloc(m.face_count * sizeof(gfx3d_face)));
    if (!m.vertices || !m.transformed_vertices || !m.faces) {
        gfx3d_free_mesh(&m);
        // `loaded` is still false here, so callers skip the case.
        return b;
    }
    constexpr double kTwoPi = 6.283185307179586;
    const double step = kTwoPi / along;
    for (int i = 0; i < along; i++) {
        // A Frenet frame from the neighbouring points: the knot's curvature never vanishes.
        const double t = i * step;
        const vec3 c = knot_point(t), before = knot_point(t - step), after = knot_point(t + step);
        const vec3 tangent = vec3_normalize(sub(after, before));
        // The second difference of the three points leans towards the inside of the curve;
        // crossing it with the tangent gives a direction square to both.
        const vec3 bend = sub(add(after, before), scale(c, 2.0));
        const vec3 binormal = vec3_normalize(cross(tangent, bend));
        // Already of unit length, since binormal and tangent are perpendicular unit vectors.
        const vec3 normal = cross(binormal, tangent);
        for (int j = 0; j < around; j++) {
            const double a = kTwoPi * j / around;
            const vec3 out = add(scale(normal, std::cos(a)), scale(binormal, std::sin(a)));
            gfx3d_vertex& v = m.vertices[i * around + j];
            v.position = add(c, scale(out, kTubeRadius));
            v.normal = out;
            // Integer arithmetic from left to right: with along = 1039, i = 129 gives 31 * 8 =
            // 248, and i = 130 gives 32 * 8 = 256, which wraps to 0.
            v.u = 256 * i / along * 8 % 256;  // the checker repeats along the tube
            v.v = 256 * j / around;
        }
    }
    // Two triangles per grid square, wrapping both ways; ordered so that (b - a) x (c - a)
    // points out of the tube, which puts front faces clockwise on screen.
    uint32_t k = 0;
    for (int i = 0; i < along; i++)
        for (int j = 0; j < around; j++) {
            // The modulo joins the last ring to the first and closes each ring, so no vertices are
            // duplicated at the seams.
            const uint32_t i1 = (i + 1) % along, j1 = (j + 1) % around;
            const uint32_t p = i * around + j, q = i1 * around + j;
            const uint32_t r = i1 * around + j1, s = i * around + j1;
            m.faces[k++] = {p, s, r};
            m.faces[k++] = {p, r, q};
        }
    b.height = y_extent(m);
    b.loaded = true;
    return b;
}

// Empty when neither names a directory.
std::string mesh_dir() {
    const char* dir = std::getenv("BENCH_MESH_DIR");
    // A variable that is set but empty counts as unset and falls back to the build's directory.
    return dir && *dir ? dir : BENCH_MESH_DIR;
}

}  // namespace

const bench_mesh& knot_mesh(int along, int around) {
    static std::map<std::pair<int, int>, bench_mesh> cache;
    auto [it, fresh] = cache.try_emplace({along, around});
    if (fresh) it->second = make_knot(along, around);
    return it->second;
}

bool standard_mesh_exists(const std::string& file) {
    // Without this test an empty directory would turn the path into "/" + file, at the root of the
    // file system.
    if (mesh_dir().empty()) return false;
    // The overload taking an error code returns false on a file system error instead of throwing.
    std::error_code ignored;
    return std::filesystem::is_regular_file(mesh_dir() + "/" + file, ignored);
}

const bench_mesh& standard_mesh(const std::string& file) {
    static std::map<std::string, bench_mesh> cache;
    auto [it, fresh] = cache.try_emplace(file);
    bench_mesh& b = it->second;
    // An earlier failure is returned as it was; the file is not tried again during the run.
    if (!fresh) return b;
    b.mesh.texture = {nullptr, 256, 256};  // texel coordinates for the bench's checker
    if (!standard_mesh_exists(file)) return b;
    if (gfx3d_load_meshes((mesh_dir() + "/" + file).c_str(), &b.mesh, 1) != 1) return b;
    b.height = y_extent(b.mesh);
    b.loaded = b.mesh.face_count > 0;
    return b;
}
