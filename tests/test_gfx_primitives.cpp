/*
 * Checks, pixel by pixel, that points, rows and filled rectangles are clipped to the 640 x 360
 * frame, and that a whole-frame clear leaves the rest of its buffer alone. Each drawing case pairs
 * a lambda with the complete set of pixels it should leave, so an empty set means that nothing may
 * be drawn. One parameterised test passes these cases to the shared checker, while the clear has a
 * test of its own that varies only the colour.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "support/frame_fixture.h"

namespace {
constexpr uint32_t kInk = 0xAABBCCDD;

using PrimitiveCase = DrawCase;

class Primitive : public testing::TestWithParam<PrimitiveCase> {};

TEST_P(Primitive, DrawsExactlyTheClippedPixels) {
    expect_draws_exactly(GetParam(), kInk);
}

INSTANTIATE_TEST_SUITE_P(
    Clipping, Primitive,
    testing::Values(
        PrimitiveCase{
            "putpixel_last", [](uint32_t* d) { gfx_putpixel(d, 639, 359, kInk); }, {{639, 359}}},
        PrimitiveCase{"putpixel_outside",
                      [](uint32_t* d) {
                          // One point just past each edge: right, left, bottom and top. A missing
                          // column check would not leave the buffer but hit a neighbouring row:
                          // with index y * 640 + x, (640, 0) is the same pixel as (0, 1).
                          gfx_putpixel(d, 640, 0, kInk);
                          gfx_putpixel(d, -1, 5, kInk);
                          gfx_putpixel(d, 0, 360, kInk);
                          gfx_putpixel(d, 5, -1, kInk);
                      },
                      {}},
        PrimitiveCase{"hline_left_clip", [](uint32_t* d) { gfx_hline(d, -5, 3, 10, kInk); },
                      pixel_box(0, 3, 10, 10)},
        PrimitiveCase{"hline_reversed", [](uint32_t* d) { gfx_hline(d, 10, 9, 10, kInk); }, {}},
        PrimitiveCase{"hline_single", [](uint32_t* d) { gfx_hline(d, 5, 5, 10, kInk); }, {{5, 10}}},
        PrimitiveCase{"hline_right_clip", [](uint32_t* d) { gfx_hline(d, 600, 1000, 7, kInk); },
                      pixel_box(600, 639, 7, 7)},
        PrimitiveCase{
            "hline_beyond_right", [](uint32_t* d) { gfx_hline(d, 700, 800, 7, kInk); }, {}},
        PrimitiveCase{"hline_rows_outside",
                      [](uint32_t* d) {
                          // Both spans cover the full width, so only the row test can reject them.
                          gfx_hline(d, 0, 639, 360, kInk);
                          gfx_hline(d, 0, 639, -1, kInk);
                      },
                      {}},
        PrimitiveCase{"hline_extreme",
                      [](uint32_t* d) { gfx_hline(d, INT32_MIN, INT32_MAX, 0, kInk); },
                      pixel_box(0, 639, 0, 0)},
        PrimitiveCase{"fillrect_empty",
                      [](uint32_t* d) {
                          // A zero or negative size draws nothing, tried for width and height in
                          // turn with the other one valid. A negative size is not mirrored to the
                          // other side of the corner.
                          gfx_fillrect(d, 10, 10, 0, 5, kInk);
                          gfx_fillrect(d, 10, 10, 5, 0, kInk);
                          gfx_fillrect(d, 10, 10, -3, 5, kInk);
                          gfx_fillrect(d, 10, 10, 5, -3, kInk);
                      },
                      {}},
        PrimitiveCase{"fillrect_left_clip",
                      [](uint32_t* d) { gfx_fillrect(d, -10, 4, 20, 2, kInk); },
                      pixel_box(0, 9, 4, 5)},
        PrimitiveCase{
            "fillrect_far_left", [](uint32_t* d) { gfx_fillrect(d, -50, 4, 20, 2, kInk); }, {}},
        PrimitiveCase{"fillrect_right_clip",
                      [](uint32_t* d) { gfx_fillrect(d, 630, 4, 20, 2, kInk); },
                      pixel_box(630, 639, 4, 5)},
        PrimitiveCase{"fillrect_bottom_clip",
                      [](uint32_t* d) { gfx_fillrect(d, 3, 350, 2, 20, kInk); },
                      pixel_box(3, 4, 350, 359)},
        PrimitiveCase{
            "fillrect_huge",
            [](uint32_t* d) { gfx_fillrect(d, INT32_MAX - 5, 0, INT32_MAX, INT32_MAX, kInk); },
            {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Colours with four equal bytes take the byte-fill path, the others the word fill.
class Cls : public testing::TestWithParam<uint32_t> {};

TEST_P(Cls, ChangesExactlyTheFrame) {
    const uint32_t colour = GetParam();
    // The buffer goes on past the frame, and the second loop below would catch a clear that ran
    // into that part.
    std::vector<uint32_t> buffer(GFX_BUFFER_PIXELS, kBackground);
    gfx_cls(buffer.data(), colour);
    for (int i = 0; i < GFX_FRAME_PIXELS; i++) ASSERT_EQ(buffer[i], colour) << i;
    for (int i = GFX_FRAME_PIXELS; i < GFX_BUFFER_PIXELS; i++)
        ASSERT_EQ(buffer[i], kBackground) << i;
}

// 0x7F7F7F7F and 0x7F7F7F7E differ in the last byte alone, so the choice of path has to look at
// all four bytes.
INSTANTIATE_TEST_SUITE_P(Colours, Cls,
                         testing::Values(0x01020304u, 0u, 0xFFFFFFFFu, 0x7F7F7F7Fu, 0x7F7F7F7Eu,
                                         0x000000FFu),
                         [](const testing::TestParamInfo<uint32_t>& info) {
                             // Exactly enough: 7 characters for "colour_", 8 hex digits and the
                             // terminating zero.
                             char name[16];
                             std::snprintf(name, sizeof name, "colour_%08X", info.param);
                             return std::string(name);
                         });
}  // namespace
