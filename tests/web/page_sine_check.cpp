// The page's sin and cos (web/page_sine.cpp, which every call of sin and cos reaches through
// --wrap) against the C library's own (__real_sin, __real_cos), bit for bit, in WebAssembly: random
// arguments of every size, each side of the range boundaries, near multiples of pi/2 (where the
// reduction cancels most), and the special values. Prints the count checked and exits 1 at the
// first difference.
//   node page_sine_check.js
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>

extern "C" double __real_sin(double x);
extern "C" double __real_cos(double x);

namespace {
uint64_t bits(double x) {
    uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}
double from_bits(uint64_t u) {
    double x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

uint64_t checked = 0;
bool check(double x) {
    checked++;
    const double s = std::sin(x), c = std::cos(x);
    if (bits(s) != bits(__real_sin(x)) || bits(c) != bits(__real_cos(x))) {
        std::printf("differs at %a: sin %a / %a, cos %a / %a\n", x, s, __real_sin(x), c,
                    __real_cos(x));
        return false;
    }
    return true;
}

uint64_t state = 0x9E3779B97F4A7C15ull;
uint64_t next() {  // xorshift64*
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1Dull;
}
}  // namespace

int main() {
    const double inf = std::numeric_limits<double>::infinity();
    const double specials[] = {0.0,
                               -0.0,
                               inf,
                               -inf,
                               std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::denorm_min(),
                               1e-300,
                               0.785398,
                               9 * M_PI / 4,
                               0x1p20 * M_PI / 2,
                               -0x1p20 * M_PI / 2,
                               1e300};
    for (double x : specials)
        if (!check(x)) return 1;
    // Around the high words where the reduction is chosen: 0x401c463b (9pi/4) and 0x413921fb
    // (2^20 pi/2), every low word's top bits.
    for (uint64_t high :
         {0x401c463aull, 0x401c463bull, 0x401c463cull, 0x413921faull, 0x413921fbull, 0x413921fcull})
        for (uint64_t low = 0; low < (1ull << 32); low += 1ull << 20)
            for (double sign : {1.0, -1.0})
                if (!check(sign * from_bits(high << 32 | low))) return 1;
    // Multiples of pi/2 and a few units in the last place each side.
    for (int k = 1; k < 1 << 20; k += 7) {
        const double m = k * (M_PI / 2);
        uint64_t u = bits(m);
        for (int d = -4; d <= 4; d++)
            if (!check(from_bits(u + d)) || !check(-from_bits(u + d))) return 1;
    }
    // Random magnitudes from 2^-30 to 2^30 and random signs.
    for (int i = 0; i < 4000000; i++) {
        const uint64_t r = next();
        const double x =
            std::ldexp(1.0 + static_cast<double>(r >> 11) * 0x1p-53, static_cast<int>(r % 61) - 30);
        if (!check(r & 1 << 10 ? -x : x)) return 1;
    }
    // The demo plasma's own arguments for its first ten minutes: what the page computes most.
    for (uint32_t ticks = 0; ticks < 600000; ticks += 997) {
        const double t = ticks / 499.0;
        for (int i = 0; i < 180; i += 7)
            for (int j = 0; j < 160; j += 3) {
                const double a = (j / 16.0 + std::sin(i / 32.0 + t) * 8.0) + 4.0 * t;
                const double b = (i / 44.0 + t) + std::sin(i / 110.0 + t / 55.0) * (j / 44.0);
                if (!check(a) || !check(b)) return 1;
            }
    }
    std::printf("the page's sin and cos equal the library's for %llu arguments\n",
                static_cast<unsigned long long>(checked));
    return 0;
}
