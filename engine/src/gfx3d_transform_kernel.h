// The per-vertex Gouraud and flat arithmetic, over one vertex (double) or several at once (a
// vector of doubles, one lane per vertex).
//
// It is that of mat4_mul_vec3, vec3_normalize, mat3_mul_vec3 and vec3_dot, written out so that
// it inlines and runs lane by lane: the same IEEE operations in the same order on each lane, so
// the results are the same bits as one vertex at a time. Two shortcuts are exact: dividing by a
// w of exactly 1 changes nothing, and dividing by 8 scales by a power of two exactly as
// multiplying by 0.125 does.
//
// Included by gfx3d_transform.cpp and by gfx3d_transform_avx.cpp, which is compiled for AVX.
// Everything here has internal linkage, so that each file keeps its own instructions: with
// shared inline functions the linker could hand AVX code to a processor without it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include <marzipan/gfx3d.h>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// Two and four doubles, one per vertex; every operator works lane by lane.
using f64x2 = double __attribute__((vector_size(16)));
using f64x4 = double __attribute__((vector_size(32)));

inline double square_root(double x) {
    return std::sqrt(x);
}
inline f64x2 square_root(f64x2 x) {
#if defined(__SSE2__)
    return _mm_sqrt_pd(x);
#else
    return f64x2{std::sqrt(x[0]), std::sqrt(x[1])};
#endif
}
#if defined(__AVX__)
inline f64x4 square_root(f64x4 x) {
    return _mm256_sqrt_pd(x);
}
#endif

// -z where z < 0, z itself otherwise (-0.0 and NaN stay as they are).
inline double mirror_negative(double z) {
    return z < 0 ? -z : z;
}
template <class T>
T mirror_negative(T z) {
    return z < 0.0 ? -z : z;
}
// 0 where d < 0, d itself otherwise.
inline double clamp_negative(double d) {
    return d < 0 ? 0.0 : d;
}
template <class T>
T clamp_negative(T d) {
    return d < 0.0 ? T{} : d;
}

inline bool all_one(double w) {
    return w == 1.0;
}
template <class T>
bool all_one(T w) {
    bool one = true;
    for (unsigned k = 0; k < sizeof(T) / sizeof(double); k++) one &= w[k] == 1.0;
    return one;
}

template <class T>
struct vec {
    T x, y, z;
};

// The point v through m, divided by w unless w is exactly 1.
template <class T>
vec<T> transform_point(const vec<T>& v, const double* e) {
    const T w = e[12] * v.x + e[13] * v.y + e[14] * v.z + e[15];
    vec<T> p{e[0] * v.x + e[1] * v.y + e[2] * v.z + e[3],
             e[4] * v.x + e[5] * v.y + e[6] * v.z + e[7],
             e[8] * v.x + e[9] * v.y + e[10] * v.z + e[11]};
    if (!all_one(w)) p = {p.x / w, p.y / w, p.z / w};
    return p;
}

template <class T>
vec<T> normalized(const vec<T>& v) {
    const T len = square_root(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / len, v.y / len, v.z / len};
}

// Projected position and intensity of vertices with the given position and normal.
template <class T>
void light_and_project(const vec<T>& position, const vec<T>& normal, const double* m,
                       const double* r, const vec3& l, vec<T>* projected, T* intensity) {
    vec<T> p = transform_point(position, m);
    const vec<T> u = normalized(normal);
    // The normal is turned but not normalised again.
    const vec<T> n{r[0] * u.x + r[1] * u.y + r[2] * u.z, r[3] * u.x + r[4] * u.y + r[5] * u.z,
                   r[6] * u.x + r[7] * u.y + r[8] * u.z};
    // Points behind the viewer are mirrored in front of it rather than clipped.
    p.z = mirror_negative(p.z);
    // The light lives in a space whose x and y are view space divided by 8.
    const vec<T> to_light = normalized(vec<T>{l.x - p.x * 0.125, l.y - p.y * 0.125, l.z - p.z});
    *intensity = clamp_negative(n.x * to_light.x + n.y * to_light.y + n.z * to_light.z);
    *projected = {2 * p.x / p.z, 1.0 + 2 * p.y / p.z, 2 * p.z};
}

inline vec<double> single(const vec3& a) {
    return {a.x, a.y, a.z};
}

template <class T>
T as_lanes(const double* d) {
    T t;
    std::memcpy(&t, d, sizeof t);
    return t;
}

// The Gouraud transform, as many vertices at a time as T has lanes, the rest one at a time.
template <class T>
void transform_gouraud_lanes(gfx3d_mesh* mesh, const mat4* model, const mat3* normal,
                             const vec3* light) {
    constexpr uint32_t kLanes = sizeof(T) / sizeof(double);
    const double* m = model->m;
    const double* r = normal->m;
    const gfx3d_vertex* in = mesh->vertices;
    gfx3d_tvertex* out = mesh->transformed_vertices;
    const uint32_t count = mesh->vertex_count;
    uint32_t i = 0;
    for (; count - i >= kLanes; i += kLanes) {
        double lanes[6][kLanes];
        for (uint32_t k = 0; k < kLanes; k++) {
            const gfx3d_vertex& v = in[i + k];
            lanes[0][k] = v.position.x, lanes[1][k] = v.position.y, lanes[2][k] = v.position.z;
            lanes[3][k] = v.normal.x, lanes[4][k] = v.normal.y, lanes[5][k] = v.normal.z;
        }
        vec<T> p;
        T d;
        light_and_project(
            vec<T>{as_lanes<T>(lanes[0]), as_lanes<T>(lanes[1]), as_lanes<T>(lanes[2])},
            vec<T>{as_lanes<T>(lanes[3]), as_lanes<T>(lanes[4]), as_lanes<T>(lanes[5])}, m, r,
            *light, &p, &d);
        for (uint32_t k = 0; k < kLanes; k++) {
            out[i + k].projected = {p.x[k], p.y[k], p.z[k]};
            out[i + k].intensity = d[k];
            out[i + k].u = in[i + k].u;
            out[i + k].v = in[i + k].v;
        }
    }
    for (; i < count; i++) {
        vec<double> p;
        double d;
        light_and_project(single(in[i].position), single(in[i].normal), m, r, *light, &p, &d);
        out[i].projected = {p.x, p.y, p.z};
        out[i].intensity = d;
        out[i].u = in[i].u;
        out[i].v = in[i].v;
    }
}

}  // namespace
