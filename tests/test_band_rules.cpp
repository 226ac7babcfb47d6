// The band pool's rules enforced: calls that change a pool refused inside a band, exceptions
// and unequal syncs reported on the caller without a hang, every public drawing function kept
// to the calling thread's band rows, and the depth-tracking registry shared safely by threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/gfx3d_target.h"
#include <marzipan/bands.h>
#include <marzipan/gfx3d.h>

namespace {

struct PoolDeleter {
    void operator()(gfx_bands* p) const { gfx_bands_destroy(p); }
};
using Pool = std::unique_ptr<gfx_bands, PoolDeleter>;

Pool make_pool(int threads, const std::vector<int>& first_rows = {}) {
    Pool p(gfx_bands_create(threads));
    if (!first_rows.empty()) gfx_bands_set_split(p.get(), first_rows.data());
    return p;
}

std::vector<int> split_of(gfx_bands* pool) {
    std::vector<int> rows(gfx_bands_count(pool));
    gfx_bands_get_split(pool, rows.data());
    return rows;
}

// Every band of a run runs, once each, and the split is the one given.
void expect_working_pool(gfx_bands* pool, int count, const std::vector<int>& rows) {
    std::atomic<int> runs{0};
    gfx_bands_draw(pool, [&](const gfx_band& band) {
        runs++;
        EXPECT_EQ(band.first_row, rows[band.index]);
    });
    EXPECT_EQ(runs.load(), count);
    EXPECT_EQ(split_of(pool), rows);
}

// ---- Calls that change a pool, inside a band ---------------------------------------------------

struct PoolCall {
    const char* name;
    int band;  // the band that makes the call
    std::function<void(gfx_bands*)> call;
};

void PrintTo(const PoolCall& c, std::ostream* os) {
    *os << c.name;
}

class RefusedInsideABand : public testing::TestWithParam<PoolCall> {};

// Destroying the running pool from band 0 freed it under the other bands; from a worker it
// joined the worker's own thread. Each call is refused: the pool runs on, split unchanged.
TEST_P(RefusedInsideABand, PoolRunsOnUnchanged) {
    const PoolCall& c = GetParam();
    Pool pool = make_pool(3, {100, 250});
    const std::vector<int> before = split_of(pool.get());
    for (int run = 0; run < 3; run++) {
        gfx_bands_draw(pool.get(), [&](const gfx_band& band) {
            if (band.index == c.band) c.call(pool.get());
        });
    }
    expect_working_pool(pool.get(), 3, before);
    // Outside the band, the same call is made.
    Pool other = make_pool(2, {180});
    std::atomic<int> inside{0};
    gfx_bands_draw(other.get(), [&](const gfx_band& band) {
        if (band.index == c.band % 2) c.call(pool.get());  // a band of another pool: refused too
        inside++;
    });
    EXPECT_EQ(inside.load(), 2);
    expect_working_pool(pool.get(), 3, before);
}

const int kOtherSplit[] = {5, 6};

INSTANTIATE_TEST_SUITE_P(
    BandPool, RefusedInsideABand,
    testing::Values(PoolCall{"destroy_from_band_0", 0, [](gfx_bands* p) { gfx_bands_destroy(p); }},
                    PoolCall{"destroy_from_a_worker", 2,
                             [](gfx_bands* p) { gfx_bands_destroy(p); }},
                    PoolCall{"set_split_from_band_0", 0,
                             [](gfx_bands* p) { gfx_bands_set_split(p, kOtherSplit); }},
                    PoolCall{"adaptive_split_from_a_worker", 1,
                             [](gfx_bands* p) { gfx_bands_set_split(p, nullptr); }},
                    PoolCall{"bind_threads_from_a_worker", 1,
                             [](gfx_bands* p) { EXPECT_FALSE(gfx_bands_bind_threads(p)); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Exceptions and unequal syncs ------------------------------------------------------------

struct BandFailure {
    const char* name;
    int threads;
    std::vector<int> throwers;  // bands that throw (after their syncs, if throw_late)
    bool throw_late;
    std::vector<int> syncs;  // gfx_band_sync calls of each band (before a throw)
    const char* expected;    // what gfx_bands_draw throws: a band's message or "logic_error"
};

void PrintTo(const BandFailure& c, std::ostream* os) {
    *os << c.name;
}

class BandFailures : public testing::TestWithParam<BandFailure> {};

// Every band that does not throw reaches its end, nothing hangs, the caller gets the failure,
// and then the pool (and the calling thread, which drew band 0) works as before.
TEST_P(BandFailures, ReportedOnTheCallerAfterEveryBandFinished) {
    const BandFailure& c = GetParam();
    Pool pool = make_pool(c.threads);
    ASSERT_EQ(gfx_bands_count(pool.get()), c.threads);
    std::vector<std::atomic<int>> reached_end(c.threads);
    std::string caught;
    try {
        gfx_bands_draw(pool.get(), [&](const gfx_band& band) {
            const bool throws =
                std::find(c.throwers.begin(), c.throwers.end(), band.index) != c.throwers.end();
            if (throws && !c.throw_late)
                throw std::runtime_error("band " + std::to_string(band.index));
            for (int s = 0; s < c.syncs[band.index]; s++) gfx_band_sync();
            if (throws) throw std::runtime_error("band " + std::to_string(band.index));
            reached_end[band.index]++;
        });
    } catch (const std::logic_error&) {
        caught = "logic_error";
    } catch (const std::runtime_error& e) {
        caught = e.what();
    }
    EXPECT_EQ(caught, c.expected);
    for (int k = 0; k < c.threads; k++) {
        const bool throws = std::find(c.throwers.begin(), c.throwers.end(), k) != c.throwers.end();
        EXPECT_EQ(reached_end[k].load(), throws ? 0 : 1) << "band " << k;
    }
    const gfx_band outside = gfx_band_current();
    EXPECT_EQ(outside.count, 1);
    EXPECT_EQ(outside.end_row, GFX_HEIGHT);
    // The next run, by the rules, syncs and draws normally.
    std::atomic<int> runs{0};
    EXPECT_NO_THROW(gfx_bands_draw(pool.get(), [&](const gfx_band&) {
        gfx_band_sync();
        runs++;
        gfx_band_sync();
    }));
    EXPECT_EQ(runs.load(), c.threads);
}

INSTANTIATE_TEST_SUITE_P(
    BandPool, BandFailures,
    testing::Values(
        BandFailure{"worker_throws_before_the_others_sync", 3, {2}, false, {1, 1, 1}, "band 2"},
        BandFailure{"band_0_throws_before_the_others_sync", 3, {0}, false, {2, 2, 2}, "band 0"},
        BandFailure{"worker_throws_after_its_syncs", 4, {1}, true, {3, 3, 3, 3}, "band 1"},
        BandFailure{
            "every_band_throws_the_top_one_wins", 4, {3, 1, 2, 0}, false, {1, 1, 1, 1}, "band 0"},
        BandFailure{"band_0_syncs_once_more", 2, {}, false, {2, 1}, "logic_error"},
        BandFailure{"a_worker_never_syncs", 3, {}, false, {2, 0, 2}, "logic_error"},
        BandFailure{"last_band_syncs_three_times_more", 4, {}, false, {1, 1, 1, 4}, "logic_error"},
        BandFailure{"equal_syncs_are_no_failure", 3, {}, false, {2, 2, 2}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a pool, or with one band, the function runs on the caller and its exception passes
// straight through.
TEST(BandPool, OneBandThrowsStraightThrough) {
    Pool one = make_pool(1);
    for (gfx_bands* pool : {static_cast<gfx_bands*>(nullptr), one.get()}) {
        EXPECT_THROW(gfx_bands_draw(pool, [](const gfx_band&) { throw std::runtime_error("x"); }),
                     std::runtime_error);
        EXPECT_NO_THROW(gfx_bands_draw(pool, [](const gfx_band&) { gfx_band_sync(); }));
    }
}

// ---- Every public drawing function keeps to its band -------------------------------------------

constexpr int kCanvasPixels = GFX_CANVAS_SIZE * GFX_CANVAS_SIZE;

// Frame, depth buffer and canvas, each followed by guard elements, filled with patterns that
// no drawing function produces.
struct Buffers {
    static constexpr int kGuard = 2 * GFX_WIDTH;
    std::vector<uint32_t> px = std::vector<uint32_t>(GFX_FRAME_PIXELS + kGuard);
    std::vector<double> z = std::vector<double>(GFX_FRAME_PIXELS + kGuard);
    std::vector<uint32_t> canvas = std::vector<uint32_t>(kCanvasPixels + kGuard);

    Buffers() {
        for (size_t i = 0; i < px.size(); i++) px[i] = 0xA5000001u ^ uint32_t(i * 2654435761u);
        for (size_t i = 0; i < z.size(); i++) z[i] = 0.75 + double(i % 61) * 0.5;
        for (size_t i = 0; i < canvas.size(); i++) canvas[i] = 0x5A000003u ^ uint32_t(i * 40503u);
    }
};

// Row r of each buffer (frame, depth, canvas) taken from `from` where keep(r) says so.
void copy_rows(Buffers& to, const Buffers& from, const std::function<bool(int)>& keep) {
    for (int r = 0; r < GFX_HEIGHT; r++) {
        if (!keep(r)) continue;
        const size_t at = size_t(r) * GFX_WIDTH;
        std::copy_n(from.px.begin() + at, GFX_WIDTH, to.px.begin() + at);
        std::copy_n(from.z.begin() + at, GFX_WIDTH, to.z.begin() + at);
    }
    for (int r = 0; r < GFX_CANVAS_SIZE; r++) {
        if (!keep(r)) continue;
        const size_t at = size_t(r) * GFX_CANVAS_SIZE;
        std::copy_n(from.canvas.begin() + at, GFX_CANVAS_SIZE, to.canvas.begin() + at);
    }
}

// The first difference of two results, or "" when they are the same to the last bit.
std::string first_difference(const Buffers& a, const Buffers& b) {
    for (size_t i = 0; i < a.px.size(); i++)
        if (a.px[i] != b.px[i])
            return "frame pixel " + std::to_string(i % GFX_WIDTH) + ", row " +
                   std::to_string(i / GFX_WIDTH);
    for (size_t i = 0; i < a.z.size(); i++)
        if (std::memcmp(&a.z[i], &b.z[i], sizeof(double)) != 0)
            return "depth " + std::to_string(i % GFX_WIDTH) + ", row " +
                   std::to_string(i / GFX_WIDTH);
    for (size_t i = 0; i < a.canvas.size(); i++)
        if (a.canvas[i] != b.canvas[i])
            return "canvas pixel " + std::to_string(i % GFX_CANVAS_SIZE) + ", row " +
                   std::to_string(i / GFX_CANVAS_SIZE);
    return "";
}

// What the drawing calls use: a texture with transparent texels, a canvas to copy, a mesh of a
// jittered grid across the frame, its matrices and light.
struct Scene {
    std::vector<uint8_t> texels = std::vector<uint8_t>(4 * 16 * 12);
    gfx_image image{};
    std::vector<uint32_t> source_canvas = std::vector<uint32_t>(kCanvasPixels);
    std::vector<gfx3d_vertex> vertices;
    std::vector<gfx3d_tvertex> transformed;
    std::vector<gfx3d_face> faces;
    mat4 model, tilted;
    mat3 normal;
    vec3 light{0.3, -0.2, -0.5};

    Scene() {
        std::mt19937 rng(314);
        auto real = [&](double lo, double hi) {
            return std::uniform_real_distribution<double>(lo, hi)(rng);
        };
        for (size_t i = 0; i < texels.size(); i++) texels[i] = uint8_t(rng());
        for (size_t i = 3; i < texels.size(); i += 28) texels[i] = 0;  // some transparent
        image = {texels.data(), 16, 12};
        for (size_t i = 0; i < source_canvas.size(); i++) source_canvas[i] = uint32_t(rng());
        constexpr int kCols = 24, kRows = 16;
        for (int r = 0; r < kRows; r++)
            for (int c = 0; c < kCols; c++)
                vertices.push_back({{-4.0 + 8.0 * (c + real(0, 0.5)) / kCols,
                                     -2.4 + 4.4 * (r + real(0, 0.5)) / kRows, real(-0.2, 0.2)},
                                    {real(-1, 1), real(-1, 1), -1.0},
                                    int32_t(rng() % 20) - 2,
                                    int32_t(rng() % 16) - 2});
        for (int r = 0; r + 1 < kRows; r++)
            for (int c = 0; c + 1 < kCols; c++) {
                const uint32_t v = uint32_t(r * kCols + c);
                faces.push_back({v, v + kCols, v + 1});
                faces.push_back({v + 1, v + kCols, v + kCols + 1});
            }
        transformed.resize(vertices.size());
        mat4_identity(&model);
        mat4_rotate_z(&model, 0.3);
        mat4_translate(&model, {0.0, 0.0, 2.2});
        mat4_to_inverse_transpose_mat3(&model, &normal);
        mat4_identity(&tilted);
        mat4_rotate_x(&tilted, 0.5);
        mat4_translate(&tilted, {0.1, 0.2, 1.4});
    }
    gfx3d_mesh mesh(bool textured = false) {
        return {uint32_t(vertices.size()), vertices.data(), transformed.data(),
                uint32_t(faces.size()),    faces.data(),    textured ? image : gfx_image{}};
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

// Rows on and around every band boundary of the splits below, and beyond the frame.
const int kEdgeRows[] = {-1,  0,   1,   89,  90,  91,  96,  97,  98,  99,  119, 120, 121, 179,
                         180, 181, 239, 240, 241, 250, 251, 269, 270, 271, 358, 359, 360};

// Triangles across the boundaries: corners on both sides, flat tops and bottoms on them, a big
// one clipped to the guard band.
const int kTriangles[][6] = {{10, -30, 630, 200, 200, 390},
                             {100, 97, 300, 97, 200, 98},
                             {400, 179, 380, 181, 420, 181},
                             {0, 0, 639, 359, 0, 359},
                             {-30000, -200, 30000, 100, 200, 30000}};

template <class F>
void for_each_corner_triple(F f) {
    int k = 0;
    for (const auto& t : kTriangles) {
        gfx3d_tvertex a = at_pixel(t[0], t[1], 1.0 + 0.5 * k, 0.9, 0, 0),
                      b = at_pixel(t[2], t[3], 3.0, 0.3, 15, 3),
                      c = at_pixel(t[4], t[5], 0.6 + 0.2 * k, 0.6, 4, 11);
        // Clockwise on screen, so that none is culled.
        const vec3 &pa = a.projected, &pb = b.projected, &pc = c.projected;
        if ((pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x) > 0) std::swap(b, c);
        f(a, b, c, 0x01020304u * uint32_t(k + 1));
        k++;
    }
}

struct DrawingCall {
    const char* name;
    std::function<void(Buffers&)> draw;
    int syncs = 0;  // gfx_band_sync calls the drawing makes in every band
    std::function<void(Buffers&)> setup = nullptr, teardown = nullptr;
};

void PrintTo(const DrawingCall& c, std::ostream* os) {
    *os << c.name;
}

const DrawingCall kDrawingCalls[] = {
    {"cls", [](Buffers& b) { gfx_cls(b.px.data(), 0x11223344); }},
    {"cls_byte_fill", [](Buffers& b) { gfx_cls(b.px.data(), 0x7F7F7F7F); }},
    {"putpixel",
     [](Buffers& b) {
         for (int y : kEdgeRows)
             for (int x : {-1, 0, 5, 639, 640}) gfx_putpixel(b.px.data(), x, y, 0xC0FFEE00u + y);
     }},
    {"hline",
     [](Buffers& b) {
         for (int y : kEdgeRows) {
             gfx_hline(b.px.data(), -10, 700, y, 0x0BADF00Du);
             gfx_hline(b.px.data(), 600, 639, y, 0x12345600u);
         }
     }},
    {"fillrect",
     [](Buffers& b) {
         gfx_fillrect(b.px.data(), 100, 50, 192, 192, 0xAA00AA00u);
         gfx_fillrect(b.px.data(), -20, -20, 700, 400, 0x00BB00BBu);
         gfx_fillrect(b.px.data(), 300, 85, 40, 20, 0xCC0000CCu);
         gfx_fillrect(b.px.data(), 0, 355, 640, 10, 0xDD00DD00u);
     }},
    {"line",
     [](Buffers& b) {
         gfx_line(b.px.data(), -50, -50, 700, 420, 0x11111100u);
         gfx_line(b.px.data(), 320, 0, 320, 359, 0x22222200u);
         gfx_line(b.px.data(), 0, 180, 639, 180, 0x33333300u);
         gfx_line(b.px.data(), 10, 359, 630, 1, 0x44444400u);
         gfx_line(b.px.data(), 200, 80, 230, 300, 0x55555500u);
     }},
    {"rect",
     [](Buffers& b) {
         gfx_rect(b.px.data(), 50, 60, 500, 240, 0x66666600u);
         gfx_rect(b.px.data(), -10, 90, 660, 2, 0x77777700u);
         gfx_rect(b.px.data(), 300, 96, 5, 5, 0x88888800u);
     }},
    {"circle",
     [](Buffers& b) {
         gfx_circle(b.px.data(), 320, 180, 150, 0x99999900u);
         gfx_circle(b.px.data(), 100, 95, 40, 0xAAAAAA00u);
         gfx_circle(b.px.data(), 600, 350, 30, 0xBBBBBB00u);
     }},
    {"fillcircle",
     [](Buffers& b) {
         gfx_fillcircle(b.px.data(), 320, 180, 150, 0xCCCCCC00u);
         gfx_fillcircle(b.px.data(), 100, 97, 40, 0xDDDDDD00u);
         for (int r : {1, 2, 3}) gfx_fillcircle(b.px.data(), 50 * r, 90, r, 0xEEEEEE00u);
     }},
    {"tri",
     [](Buffers& b) {
         for (const auto& t : kTriangles)
             gfx_tri(b.px.data(), t[0], t[1], t[2], t[3], t[4], t[5], 0x13579B00u);
     }},
    {"filltri",
     [](Buffers& b) {
         for (const auto& t : kTriangles)
             gfx_filltri(b.px.data(), t[0], t[1], t[2], t[3], t[4], t[5], 0x2468AC00u);
     }},
    {"hline_alpha",
     [](Buffers& b) {
         for (int y : kEdgeRows) gfx_hline_alpha(b.px.data(), -10, 700, y, 0x0BADF080u + y);
     }},
    {"hline_add",
     [](Buffers& b) {
         for (int y : kEdgeRows) gfx_hline_add(b.px.data(), 600, 639, y, 0x12345640u + y);
     }},
    {"fillrect_alpha",
     [](Buffers& b) {
         gfx_fillrect_alpha(b.px.data(), 100, 50, 192, 192, 0xAA00AA7Fu);
         gfx_fillrect_alpha(b.px.data(), -20, -20, 700, 400, 0x00BB0020u);
         gfx_fillrect_alpha(b.px.data(), 300, 85, 40, 20, 0xCC0000FFu);
     }},
    {"fillrect_add",
     [](Buffers& b) {
         gfx_fillrect_add(b.px.data(), 100, 50, 192, 192, 0xAA00AA7Fu);
         gfx_fillrect_add(b.px.data(), 0, 355, 640, 10, 0xDD00DDFFu);
     }},
    {"drawimage_alpha",
     [](Buffers& b) {
         for (int y : kEdgeRows) gfx_drawimage_alpha(b.px.data(), &scene().image, 3 * y, y - 6);
     }},
    {"drawimage_add",
     [](Buffers& b) {
         for (int y : kEdgeRows) gfx_drawimage_add(b.px.data(), &scene().image, 3 * y + 1, y - 6);
     }},
    {"drawimage_rotated",
     [](Buffers& b) {
         gfx_drawimage_rotated(b.px.data(), &scene().image, 320, 180, 0.7, 14.0, false);
         gfx_drawimage_rotated(b.px.data(), &scene().image, 90, 300, -0.3, 6.0, false);
     }},
    {"drawimage_rotated_wrapped",
     [](Buffers& b) {
         gfx_drawimage_rotated(b.px.data(), &scene().image, 320, 180, 0.4, 3.5, true);
     }},
    {"text_builtin_font",
     [](Buffers& b) {
         for (int y : kEdgeRows)
             gfx_text(b.px.data(), nullptr, 2 * y - 7, y - 4, "Band rows!\n~{|}", 0xFFEE0000u + y);
     }},
    {"text_sheet_font",
     [](Buffers& b) {
         // The scene's 16 x 12 picture as twelve 4 x 4 glyphs, 'A' to 'L'.
         const gfx_font font{scene().image, 4, 4, 'A', 4};
         for (int y : kEdgeRows)
             gfx_text(b.px.data(), &font, 2 * y, y - 2, "ABCDEFGHIJKL\nLKJI", y);
     }},
    {"drawimage",
     [](Buffers& b) {
         for (int y : kEdgeRows) gfx_drawimage(b.px.data(), &scene().image, 3 * y, y - 6);
         gfx_drawimage(b.px.data(), &scene().image, -5, 175);
     }},
    {"rotateimage",
     [](Buffers& b) {
         gfx_rotateimage(b.canvas.data(), &scene().image, 96, 96, 0.7, 9.0);
         gfx_rotateimage(b.canvas.data(), &scene().image, 30, 170, -0.3, 4.0);
     }},
    {"rotateimage_alpha",
     [](Buffers& b) {
         gfx_rotateimage_alpha(b.canvas.data(), &scene().image, 96, 96, 0.7, 9.0);
         gfx_rotateimage_alpha(b.canvas.data(), &scene().image, 30, 170, -0.3, 4.0);
     }},
    {"rotateimage_add",
     [](Buffers& b) {
         gfx_rotateimage_add(b.canvas.data(), &scene().image, 96, 96, 0.7, 9.0);
         gfx_rotateimage_add(b.canvas.data(), &scene().image, 30, 170, -0.3, 4.0);
     }},
    {"draw_canvas",
     [](Buffers& b) {
         const uint32_t* c = scene().source_canvas.data();
         gfx_draw_canvas(b.px.data(), c, 100, 50);
         gfx_draw_canvas(b.px.data(), c, -50, -30);
         gfx_draw_canvas(b.px.data(), c, 500, 250);
         gfx_draw_canvas(b.px.data(), c, 300, 170);
     }},
    {"clear_zbuffer", [](Buffers& b) { gfx3d_clear_zbuffer(b.z.data()); }},
    {"clear_tracked_zbuffer", [](Buffers& b) { gfx3d_clear_zbuffer(b.z.data()); }, 0,
     [](Buffers& b) {
         gfx3d_track_zbuffer(b.z.data());
         gfx3d_clear_zbuffer(b.z.data());
         for_each_corner_triple([&](auto a, auto b2, auto c, uint32_t colour) {
             gfx3d_flat_tri(b.px.data(), b.z.data(), a.projected, b2.projected, c.projected,
                            colour);
         });
     },
     [](Buffers& b) { gfx3d_untrack_zbuffer(b.z.data()); }},
    {"gouraud_tri",
     [](Buffers& b) {
         for_each_corner_triple([&](auto a, auto b2, auto c, uint32_t colour) {
             gfx3d_gouraud_tri(b.px.data(), b.z.data(), a, b2, c, colour);
         });
     }},
    {"gouraud_tex_tri",
     [](Buffers& b) {
         for_each_corner_triple([&](auto a, auto b2, auto c, uint32_t) {
             gfx3d_gouraud_tex_tri(b.px.data(), b.z.data(), &scene().image, a, b2, c);
         });
     }},
    {"flat_tri",
     [](Buffers& b) {
         for_each_corner_triple([&](auto a, auto b2, auto c, uint32_t colour) {
             gfx3d_flat_tri(b.px.data(), b.z.data(), a.projected, b2.projected, c.projected,
                            colour);
         });
     }},
    {"gouraud_mesh",
     [](Buffers& b) {
         Scene& s = scene();
         gfx3d_gouraud_mesh(b.px.data(), b.z.data(), s.mesh(), &s.model, &s.normal, s.light,
                            0xFFEEDDCCu);
     }},
    {"gouraud_tex_mesh",
     [](Buffers& b) {
         Scene& s = scene();
         gfx3d_gouraud_tex_mesh(b.px.data(), b.z.data(), s.mesh(true), &s.tilted, &s.normal,
                                s.light);
     }},
    {"flat_mesh",
     [](Buffers& b) {
         Scene& s = scene();
         gfx3d_flat_mesh(b.px.data(), b.z.data(), s.mesh(), &s.model, 0x10203040u);
     }},
    // The near-clipped renderers: a tilted mesh whose near plane cuts its faces across the
    // frame's middle rows, and the untilted mesh drawn whole (every face in front of the plane).
    {"gouraud_mesh_clipped",
     [](Buffers& b) {
         Scene& s = scene();
         gfx3d_gouraud_mesh_clipped(b.px.data(), b.z.data(), s.mesh(), &s.tilted, &s.normal,
                                    s.light, 0xFFEEDDCCu, 1.5);
         gfx3d_gouraud_mesh_clipped(b.px.data(), b.z.data(), s.mesh(), &s.model, &s.normal, s.light,
                                    0x11223344u, 0.1);
     }},
    {"gouraud_tex_mesh_clipped",
     [](Buffers& b) {
         Scene& s = scene();
         gfx3d_gouraud_tex_mesh_clipped(b.px.data(), b.z.data(), s.mesh(true), &s.tilted, &s.normal,
                                        s.light, 1.5);
         gfx3d_gouraud_tex_mesh_clipped(b.px.data(), b.z.data(), s.mesh(true), &s.model, &s.normal,
                                        s.light, 0.1);
     }},
    {"flat_mesh_clipped",
     [](Buffers& b) {
         Scene& s = scene();
         gfx3d_flat_mesh_clipped(b.px.data(), b.z.data(), s.mesh(), &s.tilted, 0x10203040u, 1.5);
         gfx3d_flat_mesh_clipped(b.px.data(), b.z.data(), s.mesh(), &s.model, 0x50607080u, 0.1);
     }},
    {"point_mesh",
     [](Buffers& b) {
         Scene& s = scene();
         gfx3d_point_mesh(b.px.data(), b.z.data(), s.mesh(), &s.model, 0x50607080u);
     },
     2},
    {"point_mesh_starfield",
     [](Buffers& b) {
         Scene& s = scene();
         gfx3d_point_mesh_starfield(b.px.data(), b.z.data(), s.mesh(), &s.tilted, 0x90A0B0C0u,
                                    1234);
     },
     2},
};

struct Split {
    int threads;
    std::vector<int> first_rows;
};

// One to four bands, even and odd splits, empty bands at the frame's edges.
const Split kSplits[] = {
    {1, {}},  {2, {180}},   {3, {120, 240}}, {4, {90, 180, 270}}, {4, {97, 98, 251}},
    {2, {0}}, {3, {0, 359}}};

class EveryDrawingFunction : public testing::TestWithParam<DrawingCall> {};

// The call drawn by every band together gives one thread's result to the last bit of frame,
// depth buffer and canvas. Drawn by one band alone (the others only matching its syncs), it
// changes that band's rows exactly as one thread does, and nothing else: no write into another
// band's rows, however the calls are timed.
TEST_P(EveryDrawingFunction, KeepsToTheBandsRowsBitForBit) {
    const DrawingCall& c = GetParam();
    const Buffers initial;
    auto prepared = [&] {
        auto b = std::make_unique<Buffers>(initial);
        if (c.setup) c.setup(*b);
        return b;
    };
    auto finished = [&](Buffers& b) {
        if (c.teardown) c.teardown(b);
    };
    auto one = prepared();
    const Buffers before_call = *one;
    c.draw(*one);
    finished(*one);
    ASSERT_NE(first_difference(*one, before_call), "") << "the call draws nothing";

    for (const Split& split : kSplits) {
        SCOPED_TRACE(testing::Message() << split.threads << " bands");
        Pool pool = make_pool(split.threads, split.first_rows);
        ASSERT_EQ(gfx_bands_count(pool.get()), split.threads);
        const std::vector<int> rows = split_of(pool.get());

        auto together = prepared();
        gfx_bands_draw(pool.get(), [&](const gfx_band&) { c.draw(*together); });
        finished(*together);
        EXPECT_EQ(first_difference(*together, *one), "");

        for (int k = 0; k < split.threads; k++) {
            const int first = rows[k];
            const int end = k + 1 < split.threads ? rows[k + 1] : GFX_HEIGHT;
            auto alone = prepared();
            const Buffers untouched = *alone;
            gfx_bands_draw(pool.get(), [&](const gfx_band& band) {
                if (band.index == k)
                    c.draw(*alone);
                else
                    for (int s = 0; s < c.syncs; s++) gfx_band_sync();
            });
            finished(*alone);
            Buffers expected = untouched;
            copy_rows(expected, *one, [&](int r) { return r >= first && r < end; });
            EXPECT_EQ(first_difference(*alone, expected), "")
                << "band " << k << " (rows " << first << ".." << end - 1 << ") alone";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Bands, EveryDrawingFunction, testing::ValuesIn(kDrawingCalls),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The depth-tracking registry ---------------------------------------------------------------

// A depth buffer's worth of memory.
using DepthMemory = std::vector<double>;

// Draws a few triangles into z and clears it: afterwards it must read as a full clear.
void draw_and_clear(uint32_t* px, double* z, int shift) {
    for_each_corner_triple([&](auto a, auto b, auto c, uint32_t colour) {
        for (gfx3d_tvertex* v : {&a, &b, &c}) v->projected.x += shift / 180.0;
        gfx3d_flat_tri(px, z, a.projected, b.projected, c.projected, colour);
    });
    gfx3d_clear_zbuffer(z);
}

long cleared_entries(const double* z) {
    return std::count(z, z + GFX_FRAME_PIXELS, GFX3D_DEPTH_CLEAR);
}

// One thread tracks, clears and untracks buffers of its own over and over while others draw
// into their own tracked buffers; every clear on every thread is still a full one in effect.
TEST(DirtyRowClears, TrackingChangesWhileOtherThreadsDraw) {
    constexpr int kThreads = 3, kRounds = 60;
    std::vector<DepthMemory> depth(kThreads, DepthMemory(GFX_FRAME_PIXELS, 1.0));
    std::vector<std::vector<uint32_t>> frames(kThreads, std::vector<uint32_t>(GFX_FRAME_PIXELS));
    std::atomic<int> wrong{0};
    auto drawer = [&](int t) {
        for (int round = 0; round < kRounds; round++) {
            const bool retrack = t == 0;  // thread 0 switches tracking every round
            if (retrack || round == 0) gfx3d_track_zbuffer(depth[t].data());
            draw_and_clear(frames[t].data(), depth[t].data(), round % 40);
            if (cleared_entries(depth[t].data()) != GFX_FRAME_PIXELS) wrong++;
            if (retrack) gfx3d_untrack_zbuffer(depth[t].data());
        }
        gfx3d_untrack_zbuffer(depth[t].data());
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) threads.emplace_back(drawer, t);
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

struct NewContent {
    const char* name;
    double value;
};

void PrintTo(const NewContent& c, std::ostream* os) {
    *os << c.name;
}

class NewBufferAtAFreedAddress : public testing::TestWithParam<NewContent> {};

// A tracked buffer is given up without being untracked, and its memory becomes a new buffer,
// which its owner fills and then clears as any other: the clear leaves every entry at
// 100000.0, and so do the clears after drawing into it.
TEST_P(NewBufferAtAFreedAddress, IsClearedWhole) {
    std::vector<uint32_t> px(GFX_FRAME_PIXELS);
    DepthMemory memory(GFX_FRAME_PIXELS, 5.0);
    gfx3d_track_zbuffer(memory.data());
    draw_and_clear(px.data(), memory.data(), 0);
    gfx3d_clear_zbuffer(memory.data());  // nothing drawn since: nothing is rewritten
    // The memory's new owner.
    std::fill(memory.begin(), memory.end(), GetParam().value);
    gfx3d_clear_zbuffer(memory.data());
    EXPECT_EQ(cleared_entries(memory.data()), GFX_FRAME_PIXELS);
    draw_and_clear(px.data(), memory.data(), 7);
    EXPECT_EQ(cleared_entries(memory.data()), GFX_FRAME_PIXELS);
    gfx3d_untrack_zbuffer(memory.data());
}

INSTANTIATE_TEST_SUITE_P(
    DirtyRowClears, NewBufferAtAFreedAddress,
    testing::Values(NewContent{"zero_pages", 0.0}, NewContent{"filled_with_ones", 1.0},
                    NewContent{"negative_zero", -0.0},
                    NewContent{"nan", std::numeric_limits<double>::quiet_NaN()},
                    NewContent{"just_below_the_clear_value", 99999.99}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
