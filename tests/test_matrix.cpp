/*
 * Checks the matrix and vector functions of marzipan/matrix.h on hand-worked values, on formulas
 * restated in the tests and on products computed twice. Matrices are row-major with the
 * translation in elements 3, 7 and 11. The transform functions change the matrix passed in, so
 * most tests begin from identity() and chain calls, while the ortho, look-at and product functions
 * fill an output. Exact comparison is used where the result or the order of operations is pinned
 * to the bit, and a small tolerance where sines, cosines or roots round. Table-driven suites cover
 * the rotation senses, products written over an operand, and the camera.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include <marzipan/matrix.h>

namespace {
constexpr double kPi = 3.14159265358979323846;
// An absolute tolerance, suited to values of about one. A NaN fails EXPECT_NEAR, so expect_vec
// never passes one by accident.
constexpr double kTol = 1e-12;

void expect_vec(vec3 got, vec3 want) {
    EXPECT_NEAR(got.x, want.x, kTol);
    EXPECT_NEAR(got.y, want.y, kTol);
    EXPECT_NEAR(got.z, want.z, kTol);
}

mat4 identity() {
    mat4 m;
    mat4_identity(&m);
    return m;
}
}  // namespace

TEST(Matrix, IdentityAndOrtho) {
    mat4 m = identity();
    // In a row-major 4x4 the diagonal lies at 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; i++) EXPECT_EQ(m.m[i], (i % 5 == 0) ? 1.0 : 0.0) << i;
    mat4 o;
    for (double& e : o.m) e = 99.0;  // every element must be written
    // The cube from -1 to 1 already fills the output range, so the result is the identity except
    // that z changes sign.
    mat4_ortho(&o, -1, 1, -1, 1, -1, 1);
    for (int i = 0; i < 16; i++) EXPECT_EQ(o.m[i], i == 10 ? -1.0 : m.m[i]) << i;
    // Bottom (360) lies below top (0) as in pixel coordinates, so y flips: 0 maps to 1 and 360
    // maps to 2 / -360 * 360 + 1 = -1. In x, 0 maps to -1 and 640 to 1.
    mat4_ortho(&o, 0, 640, 360, 0, 0, 10);
    EXPECT_EQ(o.m[0], 2.0 / 640);
    EXPECT_EQ(o.m[3], -1.0);
    EXPECT_EQ(o.m[5], 2.0 / -360);
    EXPECT_EQ(o.m[7], 1.0);
    EXPECT_EQ(o.m[11], -1.0);
}

// A rotation function with a unit vector and the place a quarter turn must take it.
struct RotationCase {
    const char* name;
    void (*rotate)(mat4*, double);
    vec3 in, out;
};

class Rotation : public testing::TestWithParam<RotationCase> {};

TEST_P(Rotation, QuarterTurnSense) {
    const RotationCase& c = GetParam();
    mat4 m = identity();
    c.rotate(&m, kPi / 2);
    expect_vec(mat4_mul_vec3(c.in, &m), c.out);
}

// The senses are not uniform: z follows the right-hand rule, while x and y turn the opposite way.
// Swapping the sign of a sine in one function breaks just its own case.
INSTANTIATE_TEST_SUITE_P(
    Senses, Rotation,
    testing::Values(RotationCase{"x_turns_y_to_minus_z", mat4_rotate_x, {0, 1, 0}, {0, 0, -1}},
                    RotationCase{"y_turns_x_to_plus_z", mat4_rotate_y, {1, 0, 0}, {0, 0, 1}},
                    RotationCase{"z_turns_x_to_plus_y", mat4_rotate_z, {1, 0, 0}, {0, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Matrix, RotationsComposeOnTheLeft) {
    mat4 m = identity();
    mat4_rotate_x(&m, 0.3);
    mat4_rotate_z(&m, 0.7);
    mat4 rx = identity(), rz = identity(), want;
    mat4_rotate_x(&rx, 0.3);
    mat4_rotate_z(&rz, 0.7);
    // Each call multiplies its rotation on the left, so m is rz * rx: a point is turned about x
    // first, then about z, in the order of the calls.
    mat4_mul(&want, &rz, &rx);
    for (int i = 0; i < 16; i++) EXPECT_NEAR(m.m[i], want.m[i], kTol) << i;
    mat4 other;
    mat4_mul(&other, &rx, &rz);
    double largest_difference = 0.0;  // the other order is a different matrix
    for (int i = 0; i < 16; i++)
        largest_difference = std::fmax(largest_difference, std::fabs(other.m[i] - m.m[i]));
    EXPECT_GT(largest_difference, 0.1);
}

TEST(Matrix, RotationExactBits) {
    // Each new element is c*old + s*other with the old rows read first; compare bit for bit.
    mat4 m;
    // Sixteen different values, 0.1 to 1.6, rather than a real transform, so that a mixed-up row
    // or column shows, the fourth column included.
    for (int i = 0; i < 16; i++) m.m[i] = 0.1 * (i + 1);
    const mat4 old = m;
    const double a = 0.37, c = std::cos(a), s = std::sin(a);
    // Turning about y mixes rows 0 and 2 and must leave row 1 as it was. Exact equality also needs
    // the library and this test to round alike; a fused multiply-add in only one of them could
    // break it.
    mat4_rotate_y(&m, a);
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(m.m[k], c * old.m[k] - s * old.m[8 + k]);
        EXPECT_EQ(m.m[8 + k], c * old.m[8 + k] + s * old.m[k]);
        EXPECT_EQ(m.m[4 + k], old.m[4 + k]);
    }
    m = old;
    // About z, rows 0 and 1 mix with the same signs as rows 0 and 2 did for y.
    mat4_rotate_z(&m, a);
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(m.m[k], c * old.m[k] - s * old.m[4 + k]);
        EXPECT_EQ(m.m[4 + k], c * old.m[4 + k] + s * old.m[k]);
    }
    m = old;
    // About x the signs are the other way round: row 1 gains s times row 2, and row 2 loses s
    // times row 1.
    mat4_rotate_x(&m, a);
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(m.m[4 + k], c * old.m[4 + k] + s * old.m[8 + k]);
        EXPECT_EQ(m.m[8 + k], c * old.m[8 + k] - s * old.m[4 + k]);
    }
}

TEST(Matrix, TranslationAndScale) {
    mat4 m = identity();
    mat4_translate(&m, {1, 0, 0});
    mat4_rotate_z(&m, kPi / 2);  // an existing translation is rotated too
    EXPECT_NEAR(m.m[3], 0.0, kTol);
    EXPECT_NEAR(m.m[7], 1.0, kTol);
    EXPECT_NEAR(m.m[11], 0.0, kTol);

    m = identity();
    mat4_translate(&m, {1, 2, 3});
    // Translations add up: 1 + 1, 2 + 1 and 3 + 1.
    mat4_translate(&m, {1, 1, 1});
    EXPECT_EQ(m.m[3], 2.0);
    EXPECT_EQ(m.m[7], 3.0);
    EXPECT_EQ(m.m[11], 4.0);

    m = identity();
    mat4_scale(&m, 3.0);
    EXPECT_EQ(m.m[0], 3.0);
    EXPECT_EQ(m.m[5], 3.0);
    EXPECT_EQ(m.m[10], 3.0);
    // The corner must stay 1. Were it scaled too, the division by w would cancel the scaling.
    EXPECT_EQ(m.m[15], 1.0);
    m = identity();
    mat4_translate(&m, {1, 2, 3});
    // Scaling also applies on the left, so a translation made earlier grows with it: (1, 2, 3)
    // becomes (3, 6, 9).
    mat4_scale(&m, 3.0);
    EXPECT_EQ(m.m[3], 3.0);
    EXPECT_EQ(m.m[7], 6.0);
    EXPECT_EQ(m.m[11], 9.0);
}

TEST(Matrix, MulVec3DividesByW) {
    mat4 m = identity();
    const vec3 p = mat4_mul_vec3({1.5, -2.0, 3.25}, &m);
    EXPECT_EQ(p.x, 1.5);
    EXPECT_EQ(p.y, -2.0);
    EXPECT_EQ(p.z, 3.25);
    // Now w is 2 for every point, so each coordinate is halved. The inputs are exact in binary,
    // which is why EXPECT_EQ holds.
    m.m[15] = 2.0;
    const vec3 h = mat4_mul_vec3({1.5, -2.0, 3.25}, &m);
    EXPECT_EQ(h.x, 0.75);
    EXPECT_EQ(h.y, -1.0);
    EXPECT_EQ(h.z, 1.625);
    const mat3 n = {{1, 2, 3, 4, 5, 6, 7, 8, 9}};
    // The 3x3 product has no w and no division: the first row gives 1*1 + 2*0 + 3*(-1) = -2.
    const vec3 q = mat3_mul_vec3({1, 0, -1}, &n);
    EXPECT_EQ(q.x, -2.0);
    EXPECT_EQ(q.y, -2.0);
    EXPECT_EQ(q.z, -2.0);
}

TEST(Matrix, MulIsRowByColumn) {
    mat4 a, b, out;
    for (int i = 0; i < 16; i++) {
        a.m[i] = i + 1;
        b.m[i] = 16 - i;
    }
    mat4_mul(&out, &a, &b);
    // row 0 of a (1 2 3 4) times column 0 of b (16 12 8 4)
    EXPECT_EQ(out.m[0], 1 * 16 + 2 * 12 + 3 * 8 + 4 * 4);
    // Row 1 of a (5 6 7 8) times column 3 of b (13 9 5 1).
    EXPECT_EQ(out.m[7], 5 * 13 + 6 * 9 + 7 * 5 + 8 * 1);
}

TEST(Matrix, Mat3MulIsRowByColumnLeftToRight) {
    mat3 a, b, out;
    for (int i = 0; i < 9; i++) {
        // Values that are not exact in binary, so that adding the three products in another order
        // can change the last bits.
        a.m[i] = std::sin(0.7 * i + 0.1) * 3.3;
        b.m[i] = std::cos(1.3 * i + 0.2) / 7.0;
    }
    mat3_mul(&out, &a, &b);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) {
            const double want =
                a.m[3 * r] * b.m[c] + a.m[3 * r + 1] * b.m[3 + c] + a.m[3 * r + 2] * b.m[6 + c];
            EXPECT_EQ(out.m[3 * r + c], want) << r << "," << c;
        }
    // The normal matrices of two rotations compose like the rotations themselves.
    mat4 rx = identity(), rz = identity(), both = identity();
    mat4_rotate_x(&rx, 0.3);
    mat4_rotate_z(&rz, 0.7);
    mat4_rotate_x(&both, 0.3);
    mat4_rotate_z(&both, 0.7);
    mat3 nx, nz, nboth, product;
    mat4_to_inverse_transpose_mat3(&rx, &nx);
    mat4_to_inverse_transpose_mat3(&rz, &nz);
    mat4_to_inverse_transpose_mat3(&both, &nboth);
    // z goes on the left here too, matching both, which was turned about x and then z.
    mat3_mul(&product, &nz, &nx);
    for (int i = 0; i < 9; i++) EXPECT_NEAR(product.m[i], nboth.m[i], kTol) << i;
}

// ---- Products written over one of their operands ---------------------------------------------

enum class Alias { out_is_a, out_is_b, out_is_both };

struct AliasCase {
    const char* name;
    int size;  // 4: mat4_mul, 3: mat3_mul
    Alias alias;
};

// These overloads let the template below pick the 4x4 or 3x3 product by its matrix type.
void mul(mat4* out, const mat4* a, const mat4* b) {
    mat4_mul(out, a, b);
}
void mul(mat3* out, const mat3* a, const mat3* b) {
    mat3_mul(out, a, b);
}

// Elements with full mantissas, so that any element read after it was overwritten shows.
template <class M>
M filled(double seed) {
    M m;
    int i = 0;
    for (double& e : m.m) e = std::sin(seed + 1.1 * i++) * 5.0 + 0.25;
    return m;
}

// Computes the product into separate storage first, then again with out standing in for one or
// both operands, and requires the same bits.
template <class M>
void expect_aliased_equals_distinct(Alias alias) {
    const M a = filled<M>(0.3), b = filled<M>(1.7);
    // Squaring in place has a single operand, so the reference must be a * a and not a * b.
    const M& right = alias == Alias::out_is_both ? a : b;
    M distinct;
    mul(&distinct, &a, &right);
    // out starts as a copy of the operand it replaces; a and b themselves stay intact for the
    // other side of the product.
    M out = alias == Alias::out_is_b ? b : a;
    switch (alias) {
        case Alias::out_is_a:
            mul(&out, &out, &b);
            break;
        case Alias::out_is_b:
            mul(&out, &a, &out);
            break;
        case Alias::out_is_both:
            mul(&out, &out, &out);
            break;
    }
    for (size_t i = 0; i < std::size(out.m); i++) EXPECT_EQ(out.m[i], distinct.m[i]) << i;
}

class AliasedProduct : public testing::TestWithParam<AliasCase> {};

TEST_P(AliasedProduct, EqualsTheProductIntoDistinctStorage) {
    if (GetParam().size == 4)
        expect_aliased_equals_distinct<mat4>(GetParam().alias);
    else
        expect_aliased_equals_distinct<mat3>(GetParam().alias);
}

INSTANTIATE_TEST_SUITE_P(Outputs, AliasedProduct,
                         testing::Values(AliasCase{"mat4_out_is_a", 4, Alias::out_is_a},
                                         AliasCase{"mat4_out_is_b", 4, Alias::out_is_b},
                                         AliasCase{"mat4_square_in_place", 4, Alias::out_is_both},
                                         AliasCase{"mat3_out_is_a", 3, Alias::out_is_a},
                                         AliasCase{"mat3_out_is_b", 3, Alias::out_is_b},
                                         AliasCase{"mat3_square_in_place", 3, Alias::out_is_both}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Matrix, InverseTranspose) {
    mat4 m = identity();
    mat4_scale(&m, 2.0);
    mat3 n;
    // The source comes first and the destination second, the reverse of the product functions.
    // Elements 0, 4 and 8 are the diagonal of the 3x3.
    mat4_to_inverse_transpose_mat3(&m, &n);
    for (int i = 0; i < 9; i++) EXPECT_EQ(n.m[i], i % 4 == 0 ? 0.5 : 0.0) << i;

    mat4 r = identity();
    mat4_rotate_x(&r, 0.4);
    mat4_rotate_y(&r, -1.3);
    mat4_translate(&r, {5, 6, 7});  // translation is ignored
    // A rotation is its own inverse transpose, so n must equal the upper-left 3x3 block of r,
    // hence the strides 3 and 4.
    mat4_to_inverse_transpose_mat3(&r, &n);
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++) EXPECT_NEAR(n.m[3 * row + col], r.m[4 * row + col], kTol);

    mat4 shear = identity();
    shear.m[1] = 2.0;  // x += 2y; normals transform by the inverse transpose
    mat4_to_inverse_transpose_mat3(&shear, &n);
    // The inverse shear is x -= 2y, and transposing moves its -2 from element 1 to element 3. The
    // normal (1, 0, 0) becomes (1, -2, 0), still square to the direction (0, 1, 0), which the
    // shear turns into (2, 1, 0).
    const double want[9] = {1, 0, 0, -2, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; i++) EXPECT_EQ(n.m[i], want[i]) << i;
}

TEST(Vector, NormalizeAndDot) {
    expect_vec(vec3_normalize({3, 0, 4}), {0.6, 0, 0.8});
    // A zero vector has no direction and gives NaN in all three parts, with no fallback; a caller
    // that may pass one has to check first.
    const vec3 z = vec3_normalize({0, 0, 0});
    EXPECT_TRUE(std::isnan(z.x) && std::isnan(z.y) && std::isnan(z.z));
    EXPECT_EQ(vec3_dot({1, 2, 3}, {4, -5, 6}), 12.0);
}

TEST(Matrix, PrintsFourRows) {
    mat4 m = identity();
    // Captured output must be fetched before another capture starts. The text pins six decimals,
    // single spaces and no space at the end of a row.
    testing::internal::CaptureStdout();
    mat4_print(&m);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "1.000000 0.000000 0.000000 0.000000\n"
              "0.000000 1.000000 0.000000 0.000000\n"
              "0.000000 0.000000 1.000000 0.000000\n"
              "0.000000 0.000000 0.000000 1.000000\n");
}

// ---- The camera -------------------------------------------------------------------------------

namespace {

struct LookAtCase {
    const char* name;
    vec3 eye, target, up;
    // The world directions that become view-space right (+x), up (+y) and ahead (+z).
    vec3 right, upward, ahead;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of raw bytes, so
// it must stay in the namespace of LookAtCase.
void PrintTo(const LookAtCase& c, std::ostream* os) {
    *os << c.name;
}

// The sine and cosine of 45 degrees, about 0.7071, not 0.5. It stands above kLookAt because the
// table's initialiser reads it.
const double kHalf = std::sqrt(0.5);

// In each row right is upward x ahead, with +z ahead. The last three rows fix the fallbacks: ahead
// is +z when eye and target coincide, and a zero up counts as +y, while looking straight up with
// up along the view makes +z upward.
const LookAtCase kLookAt[] = {
    {"ahead_along_z", {1, 2, 3}, {1, 2, 10}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {"turned_round", {0, 0, 0}, {0, 0, -5}, {0, 1, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
    {"turned_to_plus_x", {0, 1, 0}, {4, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    {"rolled_up_vector",
     {0, 0, 0},
     {0, 0, 2},
     {1, 1, 0},
     {kHalf, -kHalf, 0},
     {kHalf, kHalf, 0},
     {0, 0, 1}},
    {"up_not_square_to_view", {0, 0, 0}, {0, 0, 2}, {0, 3, -7}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    // Degenerate inputs still give a rotation.
    {"eye_at_target_looks_along_z",
     {5, 6, 7},
     {5, 6, 7},
     {0, 1, 0},
     {1, 0, 0},
     {0, 1, 0},
     {0, 0, 1}},
    {"up_along_view_straight_up",
     {0, 0, 0},
     {0, 5, 0},
     {0, 2, 0},
     {-1, 0, 0},
     {0, 0, 1},
     {0, 1, 0}},
    {"up_zero", {0, 0, 0}, {3, 0, 4}, {0, 0, 0}, {0.8, 0, -0.6}, {0, 1, 0}, {0.6, 0, 0.8}},
};

class LookAt : public testing::TestWithParam<LookAtCase> {};

TEST_P(LookAt, PutsTheEyeAtTheOriginLookingAlongZ) {
    const LookAtCase& c = GetParam();
    // Left unset on purpose: mat4_look_at must write the whole matrix and does not multiply onto
    // an existing one. A bottom row of exactly 0 0 0 1 keeps w at 1.
    mat4 view;
    mat4_look_at(&view, c.eye, c.target, c.up);
    EXPECT_EQ(view.m[12], 0.0);
    EXPECT_EQ(view.m[13], 0.0);
    EXPECT_EQ(view.m[14], 0.0);
    EXPECT_EQ(view.m[15], 1.0);
    expect_vec(mat4_mul_vec3(c.eye, &view), {0, 0, 0});
    // Points one unit from the eye, so the checks below cover the rotation and the translation
    // together.
    auto from_eye = [&](vec3 d) { return vec3{c.eye.x + d.x, c.eye.y + d.y, c.eye.z + d.z}; };
    expect_vec(mat4_mul_vec3(from_eye(c.right), &view), {1, 0, 0});
    expect_vec(mat4_mul_vec3(from_eye(c.upward), &view), {0, 1, 0});
    expect_vec(mat4_mul_vec3(from_eye(c.ahead), &view), {0, 0, 1});
    // The rows are orthonormal: a rotation, so normals need no other matrix.
    for (int r = 0; r < 3; r++)
        for (int s = 0; s < 3; s++) {
            // The dot product of rows r and s without their fourth elements, which hold the
            // translation.
            const double dot = view.m[4 * r] * view.m[4 * s] +
                               view.m[4 * r + 1] * view.m[4 * s + 1] +
                               view.m[4 * r + 2] * view.m[4 * s + 2];
            EXPECT_NEAR(dot, r == s ? 1.0 : 0.0, kTol) << r << ", " << s;
        }
}

// The instantiated suite is named Camera/LookAt, so the plain LookAt tests below do not clash with
// it.
INSTANTIATE_TEST_SUITE_P(Camera, LookAt, testing::ValuesIn(kLookAt),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Looking straight ahead is a translation alone, exactly.
TEST(LookAt, AlongZIsTheTranslationByMinusTheEye) {
    mat4 view;
    // Up has length 4 and the target is 6 away, so both must be normalised without rounding for
    // the exact match.
    mat4_look_at(&view, {1.5, -2, 3}, {1.5, -2, 9}, {0, 4, 0});
    mat4 want = identity();
    mat4_translate(&want, {-1.5, 2, -3});
    for (int i = 0; i < 16; i++) EXPECT_EQ(view.m[i], want.m[i]) << i;
}

TEST(LookAt, NonFiniteInputsGiveNaN) {
    mat4 view;
    // A NaN in the target must come through and not be taken for the case where eye and target
    // coincide, which would give a valid rotation.
    mat4_look_at(&view, {0, 0, 0}, {std::nan(""), 0, 1}, {0, 1, 0});
    EXPECT_TRUE(std::isnan(view.m[0]));
}

// Zoom scales rows 0 and 1: a point's projection x / z and y / z, so its distance on screen
// from the projection centre, grows by the zoom; depth stays.
TEST(Zoom, ScalesTheFieldOfViewAboutTheCentre) {
    mat4 m = identity();
    mat4_translate(&m, {1, 2, 3});
    // The zoom applies on the left, so the translation in rows 0 and 1 grows too: 1 becomes 2.5
    // and 2 becomes 5, while the 3 in row 2 stays.
    mat4_zoom(&m, 2.5);
    const double want[16] = {2.5, 0, 0, 2.5, 0, 2.5, 0, 5, 0, 0, 1, 3, 0, 0, 0, 1};
    for (int i = 0; i < 16; i++) EXPECT_EQ(m.m[i], want[i]) << i;

    // The formula for a horizontal field of view: 90 degrees under the Gouraud projection puts
    // a point at 45 degrees to the right at the frame's right edge, column 640.
    const double zoom = 320.0 / (360.0 * std::tan(kPi / 4));
    // Here zoom is 320 / 360, about 0.889: x = 2 becomes 1.778, x / z is 0.889, and 320 + 360 *
    // 0.889 = 640. The tolerance is wider than kTol because rounding grows with values of this
    // size.
    mat4 lens = identity();
    mat4_zoom(&lens, zoom);
    const vec3 p = mat4_mul_vec3({2, 0, 2}, &lens);
    EXPECT_NEAR(320 + 360 * p.x / p.z, 640.0, 1e-9);
    EXPECT_EQ(p.z, 2.0);
}
