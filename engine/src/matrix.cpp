#include <cmath>
#include <cstdio>
#include <limits>

#include <marzipan/matrix.h>

// What a product with a missing matrix gives: no position at all, which the renderers skip.
static vec3 no_vector() {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    return {nan, nan, nan};
}

void mat4_identity(mat4* m) {
    if (!m) return;
    for (int i = 0; i < 16; i++) m->m[i] = 0.0;
    m->m[0] = m->m[5] = m->m[10] = m->m[15] = 1.0;
}

void mat4_ortho(mat4* m, double l, double r, double b, double t, double n, double f) {
    if (!m) return;
    double* e = m->m;
    e[0] = 2.0 / (r - l);
    e[1] = 0.0;
    e[2] = 0.0;
    e[3] = -(r + l) / (r - l);
    e[4] = 0.0;
    e[5] = 2.0 / (t - b);
    e[6] = 0.0;
    e[7] = -(t + b) / (t - b);
    e[8] = 0.0;
    e[9] = 0.0;
    e[10] = -2.0 / (f - n);
    e[11] = -(f + n) / (f - n);
    e[12] = 0.0;
    e[13] = 0.0;
    e[14] = 0.0;
    e[15] = 1.0;
}

// Products go to a local first, so that out may be a or b: the elements read later are still
// the operands' own, and the result equals that of a distinct out bit for bit.
void mat4_mul(mat4* out, const mat4* a, const mat4* b) {
    if (!out || !a || !b) return;
    const double* x = a->m;
    const double* y = b->m;
    mat4 r;
    for (int i = 0; i < 4; i++)
        for (int c = 0; c < 4; c++)
            r.m[4 * i + c] = x[4 * i] * y[c] + x[4 * i + 1] * y[4 + c] + x[4 * i + 2] * y[8 + c] +
                             x[4 * i + 3] * y[12 + c];
    *out = r;
}

void mat3_mul(mat3* out, const mat3* a, const mat3* b) {
    if (!out || !a || !b) return;
    const double* x = a->m;
    const double* y = b->m;
    mat3 r;
    for (int i = 0; i < 3; i++)
        for (int c = 0; c < 3; c++)
            r.m[3 * i + c] = x[3 * i] * y[c] + x[3 * i + 1] * y[3 + c] + x[3 * i + 2] * y[6 + c];
    *out = r;
}

vec3 mat4_mul_vec3(vec3 v, const mat4* m) {
    if (!m) return no_vector();
    const double* e = m->m;
    // w first, and always divided by, even when it is exactly 1.
    double w = e[12] * v.x + e[13] * v.y + e[14] * v.z + e[15];
    return {(e[0] * v.x + e[1] * v.y + e[2] * v.z + e[3]) / w,
            (e[4] * v.x + e[5] * v.y + e[6] * v.z + e[7]) / w,
            (e[8] * v.x + e[9] * v.y + e[10] * v.z + e[11]) / w};
}

vec3 mat3_mul_vec3(vec3 v, const mat3* m) {
    if (!m) return no_vector();
    const double* e = m->m;
    return {e[0] * v.x + e[1] * v.y + e[2] * v.z, e[3] * v.x + e[4] * v.y + e[5] * v.z,
            e[6] * v.x + e[7] * v.y + e[8] * v.z};
}

// Premultiplies m by a rotation that mixes rows p and q: row p = c*p + s*q, row q = c*q - s*p,
// both old rows read before either is written. x - (-y) equals x + y bit for bit, so passing -s
// gives the Ry and Rz sign patterns exactly.
static void rotate_rows(mat4* m, int p, int q, double c, double s) {
    double* a = m->m + 4 * p;
    double* b = m->m + 4 * q;
    for (int k = 0; k < 4; k++) {
        double old_a = a[k];
        double old_b = b[k];
        a[k] = c * old_a + s * old_b;
        b[k] = c * old_b - s * old_a;
    }
}

void mat4_rotate_x(mat4* m, double angle) {
    if (!m) return;
    rotate_rows(m, 1, 2, std::cos(angle), std::sin(angle));
}

void mat4_rotate_y(mat4* m, double angle) {
    if (!m) return;
    rotate_rows(m, 0, 2, std::cos(angle), -std::sin(angle));
}

void mat4_rotate_z(mat4* m, double angle) {
    if (!m) return;
    rotate_rows(m, 0, 1, std::cos(angle), -std::sin(angle));
}

void mat4_translate(mat4* m, vec3 v) {
    if (!m) return;
    m->m[3] += v.x;
    m->m[7] += v.y;
    m->m[11] += v.z;
}

void mat4_to_inverse_transpose_mat3(const mat4* m, mat3* out) {
    if (!m || !out) return;
    // Cofactors over the upper-left block a b c / d e f / g h i; one division, then products.
    const double a = m->m[0], b = m->m[1], c = m->m[2];
    const double d = m->m[4], e = m->m[5], f = m->m[6];
    const double g = m->m[8], h = m->m[9], i = m->m[10];
    const double c00 = e * i - f * h;
    const double c01 = f * g - d * i;
    const double c02 = d * h - e * g;
    const double det = a * c00 + b * c01 + c * c02;
    const double q = 1.0 / det;
    double* o = out->m;
    o[0] = c00 * q;
    o[1] = c01 * q;
    o[2] = c02 * q;
    o[3] = (c * h - b * i) * q;
    o[4] = (a * i - c * g) * q;
    o[5] = (b * g - a * h) * q;
    o[6] = (b * f - c * e) * q;
    o[7] = (c * d - a * f) * q;
    o[8] = (a * e - b * d) * q;
}

vec3 vec3_normalize(vec3 v) {
    double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / len, v.y / len, v.z / len};
}

double vec3_dot(vec3 a, vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

void mat4_print(const mat4* m) {
    if (!m) return;
    for (int r = 0; r < 4; r++)
        std::printf("%f %f %f %f\n", m->m[4 * r], m->m[4 * r + 1], m->m[4 * r + 2],
                    m->m[4 * r + 3]);
}

void mat4_scale(mat4* m, double s) {
    if (!m) return;
    for (int i = 0; i < 12; i++) m->m[i] *= s;
}

namespace {

vec3 cross(vec3 a, vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool zero_length(vec3 v) {
    return v.x == 0.0 && v.y == 0.0 && v.z == 0.0;
}

}  // namespace

void mat4_look_at(mat4* out, vec3 eye, vec3 target, vec3 up) {
    if (!out) return;
    vec3 forward = {target.x - eye.x, target.y - eye.y, target.z - eye.z};
    forward = zero_length(forward) ? vec3{0.0, 0.0, 1.0} : vec3_normalize(forward);
    vec3 side = cross(up, forward);
    if (zero_length(side)) {
        // Up gives no direction across the view: any axis that is not along it does.
        const bool along_y = forward.x == 0.0 && forward.z == 0.0;
        side = cross(along_y ? vec3{0.0, 0.0, 1.0} : vec3{0.0, 1.0, 0.0}, forward);
    }
    const vec3 right = vec3_normalize(side);
    const vec3 upward = cross(forward, right);
    const vec3 rows[3] = {right, upward, forward};
    double* e = out->m;
    for (int r = 0; r < 3; r++) {
        e[4 * r] = rows[r].x;
        e[4 * r + 1] = rows[r].y;
        e[4 * r + 2] = rows[r].z;
        e[4 * r + 3] = -vec3_dot(rows[r], eye);
    }
    e[12] = 0.0;
    e[13] = 0.0;
    e[14] = 0.0;
    e[15] = 1.0;
}

void mat4_zoom(mat4* m, double zoom) {
    if (!m) return;
    for (int i = 0; i < 8; i++) m->m[i] *= zoom;
}
