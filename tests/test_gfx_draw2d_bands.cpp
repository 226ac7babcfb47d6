// Blending, text and rotated images drawn by 1, 2 and 3 threads in row bands: every call keeps to
// its band's rows, so the banded frame (and canvas) equals the one-thread frame bit for bit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <marzipan/bands.h>
#include <marzipan/gfx.h>

namespace {

struct PoolDeleter {
    void operator()(gfx_bands* p) const { gfx_bands_destroy(p); }
};
using Pool = std::unique_ptr<gfx_bands, PoolDeleter>;

struct Split {
    const char* name;
    int threads;
    std::vector<int> first_rows;  // empty: the adaptive split
};

const Split kSplits[] = {
    {"one", 1, {}},
    {"two_adaptive", 2, {}},
    {"two_through_the_text", 2, {103}},
    {"two_at_row_1", 2, {1}},
    {"three_adaptive", 3, {}},
    {"three_close", 3, {180, 181}},
    {"three_at_the_edges", 3, {1, 359}},
    {"three_one_empty", 3, {96, 96}},
};

void PrintTo(const Split& s, std::ostream* os) {
    *os << s.name;
}

struct Scene {
    std::vector<uint8_t> rgba;
    gfx_image picture{};
    gfx_font font;
    Scene() : rgba(37 * 23 * 4) {
        for (size_t i = 0; i < rgba.size() / 4; i++) {
            rgba[4 * i] = uint8_t(i * 5), rgba[4 * i + 1] = uint8_t(255 - i);
            rgba[4 * i + 2] = uint8_t(i * i), rgba[4 * i + 3] = uint8_t(i % 7 ? i * 11 : 0);
        }
        picture = {rgba.data(), 37, 23};
        // The picture as a font sheet: 6 x 5 cells, 6 to a row, for the codes from 'a'.
        font.sheet = picture;
        font.glyph_width = 6, font.glyph_height = 5, font.first_code = 'a', font.columns = 6;
    }
};

struct Buffers {
    std::vector<uint32_t> frame = std::vector<uint32_t>(GFX_FRAME_PIXELS);
    std::vector<uint32_t> canvas =
        std::vector<uint32_t>(GFX_CANVAS_SIZE * GFX_CANVAS_SIZE, 0x10101010);
};

// Every new drawing function, across the band boundaries that the splits put in its way.
void draw(const Scene& s, Buffers& b, double t) {
    uint32_t* f = b.frame.data();
    gfx_cls(f, 0x20304050);
    gfx_drawimage_rotated(f, &s.picture, 320 + t, 180, 0.3 * t, 4.0 + t, true);
    gfx_drawimage_rotated(f, &s.picture, 100, 100 + t, -t, 3.0, false);
    for (int y = 90; y < 110; y++) gfx_hline_alpha(f, 5 * y - 400, 5 * y, y, 0xFF800080 + y);
    gfx_hline_add(f, -10, 700, 180, 0x404040FF);
    gfx_fillrect_alpha(f, 30, 0, 200, 360, gfx_rgba(20, 200, 90, 100));
    gfx_fillrect_add(f, 400, 95, 150, 200, gfx_rgba(90, 30, 200, 200));
    gfx_drawimage_alpha(f, &s.picture, 500, 170);
    gfx_drawimage_add(f, &s.picture, 300, 350);
    gfx_text(f, nullptr, 10, 100, "Row bands!\n0123456789\n~{|}", 0xFFFFFFFF);
    gfx_text(f, &s.font, 200, 94, "abcdef\nghijk\nlmno", 0xFFD700FF);
    gfx_rotateimage_alpha(b.canvas.data(), &s.picture, 96, 96, t, 5.0);
    gfx_rotateimage_add(b.canvas.data(), &s.picture, 60, 120, -t, 3.0);
    // The canvas's rows were drawn by the bands that own those row numbers; its copy into the
    // frame reads them for other frame rows, so every band waits for the canvas first.
    gfx_band_sync();
    gfx_draw_canvas(f, b.canvas.data(), 440, 0);
}

class Draw2DInBands : public testing::TestWithParam<Split> {};

TEST_P(Draw2DInBands, EqualsOneThreadBitForBit) {
    const Split& split = GetParam();
    Pool pool(gfx_bands_create(split.threads));
    ASSERT_EQ(gfx_bands_count(pool.get()), split.threads);
    if (!split.first_rows.empty()) gfx_bands_set_split(pool.get(), split.first_rows.data());
    const Scene scene;
    for (double t : {0.0, 0.4, 1.7}) {
        Buffers one, banded;
        draw(scene, one, t);
        gfx_bands_draw(pool.get(), [&](const gfx_band&) { draw(scene, banded, t); });
        ASSERT_EQ(one.canvas, banded.canvas) << "t " << t;
        for (int y = 0; y < GFX_HEIGHT; y++)
            ASSERT_TRUE(std::equal(one.frame.begin() + y * GFX_WIDTH,
                                   one.frame.begin() + (y + 1) * GFX_WIDTH,
                                   banded.frame.begin() + y * GFX_WIDTH))
                << "t " << t << ", row " << y;
        // The scene draws on every row (the tiled picture has transparent texels only).
        for (int y = 0; y < GFX_HEIGHT; y++)
            ASSERT_NE(std::count(one.frame.begin() + y * GFX_WIDTH,
                                 one.frame.begin() + (y + 1) * GFX_WIDTH, 0x20304050u),
                      GFX_WIDTH);
    }
}

INSTANTIATE_TEST_SUITE_P(Splits, Draw2DInBands, testing::ValuesIn(kSplits),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
