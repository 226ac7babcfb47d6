// SPDX-License-Identifier: Zlib
// matrix: 3-vectors and 3x3 / 4x4 matrices of doubles.
//
// Conventions
// - Row-major storage: element (row r, column c) of a mat4 is m[4r + c], of a mat3 m[3r + c].
// - Points are column vectors multiplied on the right (p' = M p); the translation is the last
//   column (elements 3, 7, 11) and the bottom row (12..15) is the projective row.
// - Transforms compose on the left: identity, rotate_x(a), rotate_y(b), rotate_z(c),
//   translate(v) yields M = T(v) * Rz(c) * Ry(b) * Rx(a).
// - Every sum is evaluated left to right in the order written in the source; results are
//   bit-exact as long as the build does not contract multiply-adds (-ffp-contract=off).
// - Nothing is checked: a singular matrix, a zero vector or w = 0 give IEEE infinities or NaNs.
// - Null pointers: a call with a null matrix writes and prints nothing; mat4_mul_vec3 and
//   mat3_mul_vec3 with a null matrix return (NaN, NaN, NaN).
// - Matrices are taken by address and written in place; vectors are passed by value.
// - An output may be one of the inputs: mat4_mul(&m, &m, &r) and v = mat4_mul_vec3(v, &m) give
//   the same bits as with distinct storage.
#pragma once

struct vec3 {
    double x, y, z;
};

struct mat3 {
    double m[9];
};

struct mat4 {
    double m[16];
};

void mat4_identity(mat4* m);  // m = I
void mat4_ortho(mat4* m, double left, double right, double bottom, double top, double near,
                double far);                                    // orthographic projection
void mat4_mul(mat4* out, const mat4* a, const mat4* b);         // out = a * b; out may be a or b
void mat3_mul(mat3* out, const mat3* a, const mat3* b);         // out = a * b; out may be a or b
vec3 mat4_mul_vec3(vec3 v, const mat4* m);                      // point (x, y, z, 1) through m, / w
vec3 mat3_mul_vec3(vec3 v, const mat3* m);                      // m * v
void mat4_rotate_x(mat4* m, double angle);                      // m = Rx * m; +y turns towards -z
void mat4_rotate_y(mat4* m, double angle);                      // m = Ry * m; +x turns towards +z
void mat4_rotate_z(mat4* m, double angle);                      // m = Rz * m; +x turns towards +y
void mat4_translate(mat4* m, vec3 v);                           // translation column += v
void mat4_to_inverse_transpose_mat3(const mat4* m, mat3* out);  // normal matrix of m's 3x3 block
vec3 vec3_normalize(vec3 v);                                    // v / |v|
double vec3_dot(vec3 a, vec3 b);                                // a . b
void mat4_print(const mat4* m);                                 // four "%f %f %f %f" lines, stdout
void mat4_scale(mat4* m, double s);                             // elements 0..11 *= s

// The camera: the view matrix of an eye at `eye` looking at `target`, `up` pointing up on screen,
// in the renderer's view space (the viewer at the origin looking along +z, x right, y up). It
// goes on the left of the model matrix: mat4_mul(&model_view, &view, &model), and the normal
// matrix comes from model_view. With f = vec3_normalize(target - eye), r = vec3_normalize(up x f)
// and u = f x r (a x b = (a.y b.z - a.z b.y, a.z b.x - a.x b.z, a.x b.y - a.y b.x)), its rows are
// (r, -r.eye), (u, -u.eye), (f, -f.eye) and (0, 0, 0, 1). When eye = target it looks along +z;
// when up is 0 or along f it takes +y for up, or +z when f lies along y. Non-finite inputs give
// NaN elements.
void mat4_look_at(mat4* out, vec3 eye, vec3 target, vec3 up);
// The field of view: m = diag(zoom, zoom, 1, 1) * m, rows 0 and 1 times zoom. The projection
// centre and depths stay; everything on screen grows by zoom about the centre (column 320, row
// 140). For a horizontal field of view a (radians, across the 640 columns):
//   zoom = 320 / (360 tan(a / 2)) for the Gouraud and textured renderers (zoom 1: 83.3 degrees),
//   zoom = 320 / (180 tan(a / 2)) for the flat and point renderers (zoom 1: 121.3 degrees).
// Apply it after the view (zoomed = Z * view * model) and take the normal matrix from
// view * model: the zoom is the lens, not the scene.
void mat4_zoom(mat4* m, double zoom);
