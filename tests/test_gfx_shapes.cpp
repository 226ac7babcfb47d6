// Lines, rectangle outlines, circles, discs and triangles: exact pixel sets, agreement with a
// plain row-by-row model on random shapes, and hostile input that must stay inside the frame.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <utility>

#include "support/frame_fixture.h"
#include "support/guarded_frame.h"

namespace {
constexpr uint32_t kInk = 0xC0FFEE01;

PixelSet shifted(PixelSet set, int dx, int dy) {
    PixelSet out;
    for (auto [x, y] : set) out.insert({x + dx, y + dy});
    return out;
}
// Takes the first set by value, so the caller's copy stays as it was. Pixels in both sets count
// once, which lets overlapping boxes be joined freely.
PixelSet united(PixelSet a, const PixelSet& b) {
    a.insert(b.begin(), b.end());
    return a;
}
// Drops the pixels that clipping must remove, so a clipped case can be derived from the unclipped
// shape instead of being listed by hand.
PixelSet in_frame(const PixelSet& set) {
    PixelSet out;
    for (auto [x, y] : set)
        if (x >= 0 && x < GFX_WIDTH && y >= 0 && y < GFX_HEIGHT) out.insert({x, y});
    return out;
}
// The radius-4 disc around (0, 0): 1, 5, 7, 7, 9, 7, 7, 5, 1 pixels on rows -4..4.
const PixelSet kDisc4 = [] {
    // Built from rows mirrored about the centre, 49 pixels in all. The same widths come out of
    // model_fillcircle: for r = 4 its y goes 4, 3, 3 for x = 0, 1, 2, and at x = 3 it falls to 2,
    // which ends the loop.
    PixelSet s = united(pixel_box(0, 0, -4, -4), pixel_box(0, 0, 4, 4));
    s = united(s, united(pixel_box(-2, 2, -3, -3), pixel_box(-2, 2, 3, 3)));
    s = united(s, united(pixel_box(-3, 3, -2, -1), pixel_box(-3, 3, 1, 2)));
    return united(s, pixel_box(-4, 4, 0, 0));
}();

using ShapeCase = DrawCase;

class Shape : public testing::TestWithParam<ShapeCase> {};

TEST_P(Shape, DrawsExactlyItsPixels) {
    expect_draws_exactly(GetParam(), kInk);
}

// The names become part of the test names, so within one suite they must be unique and use only
// letters, digits and underscores.
std::string case_name(const testing::TestParamInfo<ShapeCase>& info) {
    return info.param.name;
}

// Both end points are drawn, and direction matters: where the line passes halfway between two
// pixels, the diagonal step is taken first, seen from the start. So (0, 0) to (4, 2) passes (1, 1)
// and (3, 2), but the way back passes (3, 1) and (1, 0). The extreme cases span 2^32 - 1 columns,
// a distance that does not fit in 32 signed bits.
INSTANTIATE_TEST_SUITE_P(
    Lines, Shape,
    testing::Values(
        ShapeCase{"right_down",
                  [](uint32_t* d) { gfx_line(d, 0, 0, 4, 2, kInk); },
                  {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        ShapeCase{"left_up_differs",
                  [](uint32_t* d) { gfx_line(d, 4, 2, 0, 0, kInk); },
                  {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        ShapeCase{"steep_leftwards",
                  [](uint32_t* d) { gfx_line(d, 2, 0, 0, 5, kInk); },
                  {{2, 0}, {2, 1}, {1, 2}, {1, 3}, {0, 4}, {0, 5}}},
        ShapeCase{"zero_length", [](uint32_t* d) { gfx_line(d, 7, 9, 7, 9, kInk); }, {{7, 9}}},
        ShapeCase{"diagonal",
                  [](uint32_t* d) { gfx_line(d, 0, 0, 3, 3, kInk); },
                  {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        ShapeCase{"clipped_one_by_one",
                  [](uint32_t* d) { gfx_line(d, -2, 2, 3, 0, kInk); },
                  {{0, 1}, {1, 1}, {2, 0}, {3, 0}}},
        ShapeCase{"across_the_frame",
                  [](uint32_t* d) { gfx_line(d, -100000, 180, 100000, 180, kInk); },
                  pixel_box(0, 639, 180, 180)},
        ShapeCase{"extreme_diagonal",
                  [](uint32_t* d) { gfx_line(d, INT_MIN, INT_MIN, INT_MAX, INT_MAX, kInk); },
                  [] {
                      // The line runs through every (i, i), and the frame's 360 rows end before
                      // its 640 columns do.
                      PixelSet s;
                      for (int i = 0; i < GFX_HEIGHT; i++) s.insert({i, i});
                      return s;
                  }()},
        ShapeCase{"extreme_shallow",
                  [](uint32_t* d) { gfx_line(d, INT_MIN, -5, INT_MAX, 5, kInk); },
                  pixel_box(0, 639, 0, 0)},
        ShapeCase{"extreme_off_frame",
                  [](uint32_t* d) { gfx_line(d, INT_MIN, -1, INT_MAX, -1, kInk); },
                  {}}),
    case_name);

// The far edges lie at x + w - 1 and y + h - 1. Width 0 therefore puts the right edge at column 9,
// left of the left edge at 10, and both are drawn. In the extreme case INT_MIN + INT_MAX - 1 is
// -2, so even the far edges stay outside the frame.
INSTANTIATE_TEST_SUITE_P(
    Rects, Shape,
    testing::Values(ShapeCase{"outline", [](uint32_t* d) { gfx_rect(d, 10, 20, 4, 3, kInk); },
                              [] {
                                  // Width 4 and height 3 give columns 10..13 and rows 20..22,
                                  // which leaves just two inner pixels to take out.
                                  PixelSet s = pixel_box(10, 13, 20, 22);
                                  s.erase({11, 21});
                                  s.erase({12, 21});
                                  return s;
                              }()},
                    ShapeCase{"one_wide", [](uint32_t* d) { gfx_rect(d, 10, 10, 1, 4, kInk); },
                              pixel_box(10, 10, 10, 13)},
                    ShapeCase{"zero_wide", [](uint32_t* d) { gfx_rect(d, 10, 10, 0, 3, kInk); },
                              pixel_box(9, 10, 10, 12)},
                    ShapeCase{"clipped_top_left",
                              [](uint32_t* d) { gfx_rect(d, -2, -2, 5, 4, kInk); },
                              {{0, 1}, {1, 1}, {2, 1}, {2, 0}}},
                    ShapeCase{"off_frame",
                              [](uint32_t* d) {
                                  gfx_rect(d, -5, 10, 5, 5, kInk);  // right column -1
                                  gfx_rect(d, 10, -5, 5, 5, kInk);  // bottom row -1
                                  // Here the near edge is already the first column, or in the next
                                  // call the first row, past the frame.
                                  gfx_rect(d, 640, 10, 5, 5, kInk);
                                  gfx_rect(d, 10, 360, 5, 5, kInk);
                              },
                              {}},
                    ShapeCase{
                        "extreme",
                        [](uint32_t* d) { gfx_rect(d, INT_MIN, INT_MIN, INT_MAX, INT_MAX, kInk); },
                        {}},
                    ShapeCase{"triangle_outline",
                              [](uint32_t* d) { gfx_tri(d, 0, 0, 2, 0, 0, 2, kInk); },
                              {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {0, 2}, {0, 1}}}),
    case_name);

// The expected outlines reach r - 1 from the centre, not r: radius 4 at column 20 touches 17 and
// 23. Radius 0 gives -1 and radius -3 gives -4, and these leave only the four axis points, at
// distance 1 and 4. Discs use the absolute radius instead and do reach r, except for the small
// fixed shapes: a 2 x 2 block for 2 and 3, a single pixel for 0 and 1.
INSTANTIATE_TEST_SUITE_P(
    Circles, Shape,
    testing::Values(
        ShapeCase{"r0_four_neighbours",
                  [](uint32_t* d) { gfx_circle(d, 20, 20, 0, kInk); },
                  {{20, 19}, {20, 21}, {19, 20}, {21, 20}}},
        ShapeCase{"r1_centre", [](uint32_t* d) { gfx_circle(d, 20, 20, 1, kInk); }, {{20, 20}}},
        ShapeCase{"r2_ring_of_eight", [](uint32_t* d) { gfx_circle(d, 20, 20, 2, kInk); },
                  [] {
                      PixelSet s = pixel_box(19, 21, 19, 21);
                      s.erase({20, 20});
                      return s;
                  }()},
        ShapeCase{"r3_square_border", [](uint32_t* d) { gfx_circle(d, 20, 20, 3, kInk); },
                  [] {
                      // The 5 x 5 box less its inner 3 x 3 leaves a border of 16 pixels.
                      PixelSet s = pixel_box(18, 22, 18, 22);
                      for (auto p : pixel_box(19, 21, 19, 21)) s.erase(p);
                      return s;
                  }()},
        ShapeCase{"r4_twenty", [](uint32_t* d) { gfx_circle(d, 20, 20, 4, kInk); },
                  united(united(pixel_box(18, 22, 17, 17), pixel_box(18, 22, 23, 23)),
                         united(pixel_box(17, 17, 18, 22), pixel_box(23, 23, 18, 22)))},
        ShapeCase{"negative_axis_points",
                  [](uint32_t* d) { gfx_circle(d, 20, 20, -3, kInk); },
                  {{20, 16}, {20, 24}, {16, 20}, {24, 20}}},
        ShapeCase{"clipped_at_corner",
                  [](uint32_t* d) { gfx_circle(d, 0, 0, 4, kInk); },
                  {{0, 3}, {1, 3}, {2, 3}, {3, 0}, {3, 1}, {3, 2}}},
        ShapeCase{"disc_r4_49", [](uint32_t* d) { gfx_fillcircle(d, 50, 60, 4, kInk); },
                  shifted(kDisc4, 50, 60)},
        ShapeCase{"disc_negative_radius", [](uint32_t* d) { gfx_fillcircle(d, 50, 60, -4, kInk); },
                  shifted(kDisc4, 50, 60)},
        ShapeCase{"disc_clipped", [](uint32_t* d) { gfx_fillcircle(d, 639, 1, 4, kInk); },
                  in_frame(shifted(kDisc4, 639, 1))},
        ShapeCase{"disc_r3_block", [](uint32_t* d) { gfx_fillcircle(d, 5, 6, 3, kInk); },
                  pixel_box(5, 6, 6, 7)},
        ShapeCase{"disc_r2_block", [](uint32_t* d) { gfx_fillcircle(d, 5, 6, -2, kInk); },
                  pixel_box(5, 6, 6, 7)},
        ShapeCase{"disc_block_clipped",
                  [](uint32_t* d) { gfx_fillcircle(d, 639, 359, 2, kInk); },
                  {{639, 359}}},
        ShapeCase{"disc_r1_and_r0",
                  [](uint32_t* d) {
                      gfx_fillcircle(d, 5, 6, 1, kInk);
                      gfx_fillcircle(d, 9, 6, 0, kInk);
                  },
                  {{5, 6}, {9, 6}}},
        ShapeCase{"beyond_radius_limit",
                  [](uint32_t* d) {
                      // A radius of 32768 is the first one refused. INT_MIN is tried as well
                      // because its absolute value does not fit in an int.
                      gfx_circle(d, 320, 180, 32768, kInk);
                      gfx_fillcircle(d, 320, 180, INT_MIN, kInk);
                      gfx_circle(d, 320, 180, INT_MIN, kInk);
                  },
                  {}}),
    case_name);

// Spans include both ends. With a flat top the first row is only the left top vertex, and the full
// width appears one row later: (0, 0), (4, 0), (0, 4) gives 1, 5, 4, 3, 2 pixels. If all three
// vertices share a row, one pixel is left, at the smaller x of the first two; the third is
// ignored, even when it lies further left.
INSTANTIATE_TEST_SUITE_P(
    Triangles, Shape,
    testing::Values(
        ShapeCase{"lower_left", [](uint32_t* d) { gfx_filltri(d, 0, 0, 0, 4, 4, 4, kInk); },
                  united(united(pixel_box(0, 0, 0, 0), pixel_box(0, 1, 1, 1)),
                         united(united(pixel_box(0, 2, 2, 2), pixel_box(0, 3, 3, 3)),
                                pixel_box(0, 4, 4, 4)))},
        ShapeCase{"flat_top_first_row_one_pixel",
                  [](uint32_t* d) { gfx_filltri(d, 0, 0, 4, 0, 0, 4, kInk); },
                  united(united(pixel_box(0, 0, 0, 0), pixel_box(0, 4, 1, 1)),
                         united(united(pixel_box(0, 3, 2, 2), pixel_box(0, 2, 3, 3)),
                                pixel_box(0, 1, 4, 4)))},
        ShapeCase{"one_row_smaller_of_first_two",
                  [](uint32_t* d) { gfx_filltri(d, 5, 3, 2, 3, 9, 3, kInk); }, {{2, 3}}},
        ShapeCase{"one_row_in_order", [](uint32_t* d) { gfx_filltri(d, 2, 3, 5, 3, 1, 3, kInk); },
                  {{2, 3}}},
        ShapeCase{"one_point", [](uint32_t* d) { gfx_filltri(d, 7, 7, 7, 7, 7, 7, kInk); },
                  {{7, 7}}},
        ShapeCase{"covers_the_frame",
                  [](uint32_t* d) { gfx_filltri(d, -16000, -16000, 16000, 0, -16000, 16000, kInk); },
                  pixel_box(0, 639, 0, 359)},
        ShapeCase{"off_frame",
                  [](uint32_t* d) {
                      // One triangle lies left of the frame and one above it. The third is flat on
                      // row INT_MIN and as wide as an int allows.
                      gfx_filltri(d, -50, 0, -10, 100, -30, 359, kInk);
                      gfx_filltri(d, 0, -50, 639, -1, 300, -20, kInk);
                      gfx_filltri(d, INT_MIN, INT_MIN, INT_MAX, INT_MIN, 0, INT_MIN, kInk);
                  },
                  {}}),
    case_name);

// Entry i is sqrt(1 - (i / 1024)^2) in 16.16 fixed point, cut to an integer, so entry 0 is 65536,
// or 1.0. The expected values depend on float rounding; a table computed in double would fail at
// the six indices listed below.
TEST(CircleTable, IsBuiltInSinglePrecision) {
    EXPECT_EQ(circletab[0], 65536);
    EXPECT_EQ(circletab[512], 56755);
    EXPECT_EQ(circletab[1023], 2895);
    std::set<int> above_double;
    for (int i = 0; i < 1024; i++) {
        const float xf = float(i) / 1024.0f;
        EXPECT_EQ(circletab[i], int32_t(std::sqrt(1.0f - xf * xf) * 65536.0f)) << i;
        const double xd = i / 1024.0;
        const int32_t from_double = int32_t(std::sqrt(1.0 - xd * xd) * 65536.0);
        EXPECT_LE(circletab[i] - from_double, 1) << i;
        // At i = 8 the exact value is about 65533.99997, which double cuts to 65533. Float has no
        // value that close below 65534 and rounds up to it before the cut.
        if (circletab[i] != from_double) above_double.insert(i);
        if (i > 0) {
            EXPECT_LE(circletab[i], circletab[i - 1]) << i;
        }
    }
    EXPECT_EQ(above_double, (std::set<int>{8, 16, 89, 99, 356, 695}));
    EXPECT_EQ(circletab[8], 65534);
}

// ---- Agreement with a plain model ------------------------------------------------------------
// The model follows the stepwise description in 32 bits with no clipping shortcuts; inputs are
// kept small enough for it not to overflow.

void model_line(uint32_t* d, int x0, int y0, int x1, int y1, uint32_t c) {
    // dd decides between a straight step along the longer axis and a diagonal one, and zero counts
    // as diagonal. For (0, 0) to (4, 2) it starts at 0 and alternates between 0 and -4, so the
    // steps are diagonal, straight, diagonal, straight.
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    int count, dd, inc_s, inc_d, sxs, sys, sxd = 1, syd = 1;
    if (dx >= dy) {
        count = dx + 1, dd = 2 * dy - dx, inc_s = 2 * dy, inc_d = 2 * (dy - dx), sxs = 1, sys = 0;
    } else {
        count = dy + 1, dd = 2 * dx - dy, inc_s = 2 * dx, inc_d = 2 * (dx - dy), sxs = 0, sys = 1;
    }
    // Of sxs and sys one is zero, so negating both kinds of step is right for either longer axis.
    if (x0 > x1) sxs = -sxs, sxd = -sxd;
    if (y0 > y1) sys = -sys, syd = -syd;
    int x = x0, y = y0;
    for (int i = 0; i < count; i++) {
        // Clipping happens here, pixel by pixel. The walk itself goes on outside the frame, so dd
        // is unaffected by where the line enters.
        gfx_putpixel(d, x, y, c);
        if (dd < 0)
            dd += inc_s, x += sxs, y += sys;
        else
            dd += inc_d, x += sxd, y += syd;
    }
}

// Walks x outwards from 0 while y, the height of the circle at x, shrinks, and stops once they
// cross. Each step draws four spans, two of half-width x and two of half-width y, which together
// cover the mirrored eighths.
void model_fillcircle(uint32_t* d, int cx, int cy, int r, uint32_t c) {
    r = std::abs(r);
    if (r > 3) {
        // One column as a fraction of the radius in 16.16. Shifting the sum right by 6 turns it
        // into an index into the 1024 entries: for r = 4 the step is 16384, or 256 entries.
        const int step = 65536 / r;
        int x = 0, y = r, acc = 0;
        do {
            gfx_hline(d, cx - x, cx + x, cy + y, c);
            gfx_hline(d, cx - x, cx + x, cy - y, c);
            gfx_hline(d, cx - y, cx + y, cy + x, c);
            gfx_hline(d, cx - y, cx + y, cy - x, c);
            x++;
            acc += step;
            // An index past the table counts as height 0, which ends the loop because x is at
            // least 1 by now. The product stays within 32 bits for radii up to 32767.
            y = (((acc >> 6) < 1024 ? circletab[acc >> 6] : 0) * r) >> 16;
        } while (x <= y);
    } else if (r >= 2) {
        gfx_fillrect(d, cx, cy, 2, 2, c);
    } else {
        gfx_putpixel(d, cx, cy, c);
    }
}

void model_filltri(uint32_t* d, int x0, int y0, int x1, int y1, int x2, int y2, uint32_t c) {
    // Sorts the vertices by y. The comparisons are strict, so vertices on the same row keep their
    // order, and the one-row cases rely on that.
    if (y0 > y1) std::swap(x0, x1), std::swap(y0, y1);
    if (y0 > y2) std::swap(x0, x2), std::swap(y0, y2);
    if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
    int xa = x0, xb = x1, xc = x2;
    if (y0 == y1 && x0 > x1) xa = x1, xb = x0;
    const int ya = y0, yb = y1, yc = y2;
    // Columns per row in 16.16. A flat edge has no such slope and gets its whole width instead,
    // which still has the right sign for choosing the left and right side below.
    auto slope = [](int dx, int dy) { return dy > 0 ? (dx * 65536) / dy : dx * 65536; };
    const int s02 = slope(xc - xa, yc - ya), s01 = slope(xb - xa, yb - ya),
              s12 = slope(xc - xb, yc - yb);
    int long_x = xa * 65536, short_x = xa * 65536;
    for (int y = ya; y <= yc; y++) {
        // Both edges start at the top vertex, so the one with the smaller slope is the left one
        // for all rows. The shift rounds down: half a column left of the frame is -32768 and
        // becomes column -1, not 0.
        int l = (s02 < s01 ? long_x : short_x) >> 16, r = (s02 < s01 ? short_x : long_x) >> 16;
        if (y >= 0 && y <= 359 && l <= 639 && r >= 0) {
            l = std::max(l, 0), r = std::min(r, 639);
            for (int x = l; x <= r; x++) d[y * 640 + x] = c;
        }
        long_x += s02;
        // The short side follows the upper edge up to and including row yb. It is then set to xb
        // exactly, for the row after yb, which drops the rounding gathered so far, and goes on
        // along the lower edge.
        short_x = y < yb ? short_x + s01 : y == yb ? xb * 65536 : short_x + s12;
    }
}

using Draw = std::function<void(uint32_t*, const int* args, uint32_t colour)>;
struct AgreementCase {
    const char* name;
    Draw ours, model;  // args: x0, y0, x1, y1, x2, y2, radius
};
// googletest finds this by its name and prints the case name in messages instead of the bytes of
// the struct.
void PrintTo(const AgreementCase& c, std::ostream* os) {
    *os << c.name;
}

class AgreesWithModel : public testing::TestWithParam<AgreementCase> {};

// Both frames keep what earlier shapes drew and every shape gets its own colour, so a pixel
// drawn by one side only always shows up as a difference, without clearing between shapes.
TEST_P(AgreesWithModel, OnRandomShapes) {
    const AgreementCase& c = GetParam();
    // The fixed seed gives the same shapes on each run, so a reported shape number can be
    // reproduced.
    std::mt19937 rng(1234);
    // The ranges reach well beyond the frame on all sides, yet keep the model within 32 bits: the
    // widest edge is 1400 columns, and 1400 * 65536 is about 92 million.
    std::uniform_int_distribution<int> coord(-400, 1000), radius(-300, 300);
    TestFrame ours, model;
    for (uint32_t n = 1; n <= 3000; n++) {
        int args[7];
        for (int& a : args) a = coord(rng);
        args[6] = radius(rng);
        c.ours(ours.data(), args, n);
        c.model(model.data(), args, n);
        // Compared after every shape, so the shape named in the message is the one that caused the
        // difference.
        ASSERT_TRUE(ours.px == model.px)
            << "shape " << n << ": " << args[0] << "," << args[1] << " " << args[2] << ","
            << args[3] << " " << args[4] << "," << args[5] << " r " << args[6];
    }
    EXPECT_TRUE(ours.guard_intact());
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, AgreesWithModel,
    testing::Values(AgreementCase{"line",
                                  [](uint32_t* d, const int* a, uint32_t ink) {
                                      gfx_line(d, a[0], a[1], a[2], a[3], ink);
                                  },
                                  [](uint32_t* d, const int* a, uint32_t ink) {
                                      model_line(d, a[0], a[1], a[2], a[3], ink);
                                  }},
                    AgreementCase{"fillcircle",
                                  [](uint32_t* d, const int* a, uint32_t ink) {
                                      gfx_fillcircle(d, a[0], a[1], a[6], ink);
                                  },
                                  [](uint32_t* d, const int* a, uint32_t ink) {
                                      model_fillcircle(d, a[0], a[1], a[6], ink);
                                  }},
                    AgreementCase{"filltri",
                                  [](uint32_t* d, const int* a, uint32_t ink) {
                                      gfx_filltri(d, a[0], a[1], a[2], a[3], a[4], a[5], ink);
                                  },
                                  [](uint32_t* d, const int* a, uint32_t ink) {
                                      model_filltri(d, a[0], a[1], a[2], a[3], a[4], a[5], ink);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Hostile input --------------------------------------------------------------------------

TEST(HostileShapes, NeverLeaveTheFrame) {
    // The ends of int, the radius limit and both sides of each frame edge, where off-by-one and
    // overflow errors would show.
    const int edges[] = {INT_MIN, INT_MIN + 1, -(1 << 20), -32768,      -32767, -1000, -1,
                         0,       1,           319,        359,         360,    639,   640,
                         32767,   32768,       1 << 20,    INT_MAX - 1, INT_MAX};
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> any(INT_MIN, INT_MAX), near(-40000, 40000),
        pick(0, std::size(edges) - 1), kind(0, 2);
    // Mixes the three sources evenly. Values drawn from all of int would hardly ever land near the
    // frame, so the paths that really draw would go untested.
    auto value = [&] {
        switch (kind(rng)) {
            case 0:
                return edges[pick(rng)];
            case 1:
                return near(rng);
            default:
                return any(rng);
        }
    };
    GuardedFrame frame;
    uint32_t* d = frame.frame();
    for (int n = 0; n < 3000; n++) {
        int a[6];
        for (int& v : a) v = value();
        gfx_line(d, a[0], a[1], a[2], a[3], kInk);
        gfx_rect(d, a[0], a[1], a[2], a[3], kInk);
        gfx_tri(d, a[0], a[1], a[2], a[3], a[4], a[5], kInk);
        gfx_filltri(d, a[0], a[1], a[2], a[3], a[4], a[5], kInk);
        gfx_circle(d, a[0], a[1], a[2], kInk);
        gfx_fillcircle(d, a[0], a[1], a[2], kInk);
        // Radii inside the limit with centres around the frame.
        gfx_circle(d, a[3] % 1000, a[4] % 1000, a[5] % 32768, kInk);
        // The remainder keeps the sign of its left operand, so centres lie in -999..999 and radii
        // in -32767..32767, negative ones included.
        gfx_fillcircle(d, a[3] % 1000, a[4] % 1000, a[5] % 32768, kInk);
    }
    // One check at the end is enough, as nothing in the loop restores the guards. Which pixels
    // inside the frame were drawn is not looked at.
    EXPECT_TRUE(frame.guards_intact());
}

// Draws a sheet of every shape and writes it to shapes_sheet.png for a look.
TEST(ShapesSheet, RendersToPng) {
    TestFrame frame;
    uint32_t* d = frame.data();
    gfx_cls(d, 0x10101800);
    // 0.3927 is about a sixteenth of a full turn. The left fan is drawn outwards and the right one
    // inwards, since the direction can change the pixels.
    for (int i = 0; i < 16; i++) {  // a fan of lines in both directions
        gfx_line(d, 60, 60, 60 + int(50 * std::cos(i * 0.3927)),
                 60 + int(50 * std::sin(i * 0.3927)), 0xFFD08000);
        gfx_line(d, 180 + int(50 * std::cos(i * 0.3927)), 60 + int(50 * std::sin(i * 0.3927)), 180,
                 60, 0x80D0FF00);
    }
    // Centres are 38 columns apart and the largest radius is 15, so neighbours never touch and the
    // last one, at column 590, fits in the frame.
    for (int r = 0; r < 16; r++) {
        gfx_circle(d, 20 + r * 38, 150, r, 0xFFFFFF00);
        gfx_fillcircle(d, 20 + r * 38, 200, r, 0xFF60A000);
    }
    gfx_fillcircle(d, 560, 60, 50, 0x3060FF00);
    // Drawn after the disc, because the outline lies inside it and would be covered the other way
    // round.
    gfx_circle(d, 560, 60, 50, 0xFFFFFF00);
    gfx_rect(d, 260, 15, 90, 90, 0x00FF8000);
    gfx_rect(d, 275, 30, 60, 60, 0x00FF8000);
    gfx_fillrect(d, 290, 45, 30, 30, 0x00804000);
    gfx_filltri(d, 380, 100, 420, 15, 470, 90, 0xFFE04000);
    gfx_tri(d, 380, 100, 420, 15, 470, 90, 0xFFFFFF00);
    gfx_filltri(d, 20, 340, 200, 240, 300, 355, 0xA040FF00);
    gfx_tri(d, 340, 250, 620, 250, 480, 350, 0x40FF4000);
    gfx_filltri(d, 600, 300, 700, 250, 650, 420, 0xFF404000);  // clipped at the corner
    gfx_fillcircle(d, 0, 359, 40, 0x40FFFF00);                 // clipped at the corner
    EXPECT_TRUE(frame.guard_intact());
    // The picture goes to the working directory and is not compared with anything; the test only
    // requires that it could be written.
    EXPECT_TRUE(gfx_save_png("shapes_sheet.png", d));
}

}  // namespace
