// sin and cos for programs on the page: the C library's own (musl's, from fdlibm), with the
// argument reduction for 9pi/4 < |x| < 2^20 pi/2 done here, inline, with the same operations
// in the same order, so every result is the library's to the bit. The library's reduction is
// a separate function writing its two halves through memory, which in WebAssembly made sin
// and cos half of the demo's plasma time. Every other argument goes to the library itself.
// The page links every call of sin and cos here (--wrap=sin, --wrap=cos).
#include <cstdint>
#include <cstring>

extern "C" double __real_sin(double x);
extern "C" double __real_cos(double x);

namespace {
// The kernels on [-pi/4, pi/4], x + y being the reduced argument.
constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                 S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                 S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                 C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                 C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
// pi/2 in three pieces and their tails, 1.5 / DBL_EPSILON for rounding to an integer.
constexpr double kToInt = 1.5 / 2.220446049250313080847e-16;
constexpr double kPio4 = 0x1.921fb54442d18p-1, kInvPio2 = 6.36619772367581382433e-01;
constexpr double kPio2_1 = 1.57079632673412561417e+00, kPio2_1t = 6.07710050650619224932e-11;
constexpr double kPio2_2 = 6.07710050630396597660e-11, kPio2_2t = 2.02226624879595063154e-21;
constexpr double kPio2_3 = 2.02226624871116645580e-21, kPio2_3t = 8.47842766036889956997e-32;

inline uint32_t high_word(double x) {
    uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return static_cast<uint32_t>(u >> 32);
}

inline double kernel_sin(double x, double y) {
    const double z = x * x;
    const double w = z * z;
    const double r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
    const double v = z * x;
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

inline double kernel_cos(double x, double y) {
    const double z = x * x;
    const double w = z * z;
    const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
    const double hz = 0.5 * z;
    const double one_less = 1.0 - hz;
    return one_less + (((1.0 - one_less) - hz) + (z * r - x * y));
}

struct reduced {
    int n;          // the quadrant, modulo 4
    double hi, lo;  // x - n pi/2 as hi + lo
};

// The library's medium-range reduction, for |x| above 9pi/4 (high word above 0x401c463b: the
// library treats the multiples of pi/2 below that apart) and below 2^20 pi/2.
inline bool reduce_medium(double x, reduced* out) {
    const uint32_t ix = high_word(x) & 0x7fffffff;
    if (ix <= 0x401c463b || ix >= 0x413921fb) return false;
    double fn = x * kInvPio2 + kToInt - kToInt;
    int n = static_cast<int32_t>(fn);
    double r = x - fn * kPio2_1;
    double w = fn * kPio2_1t;
    if (r - w < -kPio4) {
        n--;
        fn--;
        r = x - fn * kPio2_1;
        w = fn * kPio2_1t;
    } else if (r - w > kPio4) {
        n++;
        fn++;
        r = x - fn * kPio2_1;
        w = fn * kPio2_1t;
    }
    double hi = r - w;
    const int ex = static_cast<int>(ix >> 20);
    if (ex - static_cast<int>(high_word(hi) >> 20 & 0x7ff) > 16) {
        double t = r;
        w = fn * kPio2_2;
        r = t - w;
        w = fn * kPio2_2t - ((t - r) - w);
        hi = r - w;
        if (ex - static_cast<int>(high_word(hi) >> 20 & 0x7ff) > 49) {
            t = r;
            w = fn * kPio2_3;
            r = t - w;
            w = fn * kPio2_3t - ((t - r) - w);
            hi = r - w;
        }
    }
    *out = {n, hi, (r - hi) - w};
    return true;
}
}  // namespace

extern "C" double __wrap_sin(double x) {
    reduced a;
    if (!reduce_medium(x, &a)) return __real_sin(x);
    switch (a.n & 3) {
        case 0:
            return kernel_sin(a.hi, a.lo);
        case 1:
            return kernel_cos(a.hi, a.lo);
        case 2:
            return -kernel_sin(a.hi, a.lo);
        default:
            return -kernel_cos(a.hi, a.lo);
    }
}

extern "C" double __wrap_cos(double x) {
    reduced a;
    if (!reduce_medium(x, &a)) return __real_cos(x);
    switch (a.n & 3) {
        case 0:
            return kernel_cos(a.hi, a.lo);
        case 1:
            return -kernel_sin(a.hi, a.lo);
        case 2:
            return -kernel_cos(a.hi, a.lo);
        default:
            return kernel_sin(a.hi, a.lo);
    }
}
