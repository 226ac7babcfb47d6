// Images: loading real PNG files, unrotated drawing with clipping and all-or-nothing alpha,
// and rotated drawing into the 192-pixel canvas with its rounding rules.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "support/frame_fixture.h"
#include "support/peak_memory.h"

namespace {

// An image whose pixels live in a vector; pixel (x, y) gets distinct colour bytes.
struct TestImage {
    // The record in image points into this vector. A copy of the struct would still point to the
    // first one's pixels, so the tests keep each TestImage in place and pass the address of its
    // image.
    std::vector<uint8_t> rgba;
    gfx_image image{};

    // Red steps by 7 and green by 5, both odd, so up to 256 x 256 no two pixels share the same red
    // and green bytes. A texel drawn in the wrong place therefore shows up as a wrong colour.
    TestImage(int width, int height, uint8_t alpha = 255) : rgba(size_t(width) * height * 4) {
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                set(x, y, uint8_t(x * 7 + 1), uint8_t(y * 5 + 2), uint8_t(x ^ y), alpha, width);
        // The record is filled last, so image.width is still 0 while the loops run. That is why
        // set takes the width as an argument instead of reading it from the record.
        image = {rgba.data(), width, height};
    }
    void set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a, int width) {
        uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
    // The alpha byte is left out: this is the word to expect where the texel is drawn. Where alpha
    // is 0 the destination keeps its old value and this result does not apply.
    uint32_t pixel(int x, int y) const {  // as drawn: 0xRRGGBB00
        const uint8_t* p = &rgba[(size_t(y) * image.width + x) * 4];
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8;
    }
};

// A 192 x 192 canvas with guard pixels on both sides.
struct Canvas {
    // Four canvas rows, 4 * 192 = 768 words, on each side. A drawer that runs a few rows past the
    // top or bottom hits these words, still inside the vector, and guards_intact reports it.
    static constexpr size_t kGuard = 4 * GFX_CANVAS_SIZE;
    static constexpr size_t kPixels = GFX_CANVAS_SIZE * GFX_CANVAS_SIZE;
    std::vector<uint32_t> px = std::vector<uint32_t>(kGuard + kPixels + kGuard, kBackground);
    // The drawing functions get a pointer to the first word after the front guard. It points into
    // px, so it is valid as long as this Canvas lives.
    uint32_t* data() { return px.data() + kGuard; }
    uint32_t at(int x, int y) const { return px[kGuard + y * GFX_CANVAS_SIZE + x]; }
    // A pixel counts as changed when its value differs from kBackground, so drawing exactly that
    // value would go unseen. Index 200 becomes column 200 % 192 = 8, row 200 / 192 = 1.
    PixelSet changed() const {
        PixelSet out;
        for (size_t i = 0; i < kPixels; i++)
            if (px[kGuard + i] != kBackground)
                out.insert({int(i % GFX_CANVAS_SIZE), int(i / GFX_CANVAS_SIZE)});
        return out;
    }
    // One index walks both guards: i forwards from the start of the buffer, size - 1 - i backwards
    // from its end.
    bool guards_intact() const {
        for (size_t i = 0; i < kGuard; i++)
            if (px[i] != kBackground || px[px.size() - 1 - i] != kBackground) return false;
        return true;
    }
};

// ---- gfx_drawimage ---------------------------------------------------------------------------

TEST(DrawImage, ConvertsChannelsAndTreatsAlphaAllOrNothing) {
    TestImage img(3, 1);
    img.set(0, 0, 0x11, 0x22, 0x33, 0, 3);  // transparent: skipped
    img.set(1, 0, 0x44, 0x55, 0x66, 1, 3);  // faintest alpha: opaque
    img.set(2, 0, 0xAA, 0xBB, 0xCC, 255, 3);
    TestFrame frame;
    gfx_drawimage(frame.data(), &img.image, 10, 20);
    EXPECT_EQ(frame.changed(), (PixelSet{{11, 20}, {12, 20}}));
    // The low byte of the result is 0, although the texel's alpha was 1: the plain drawer uses
    // alpha to decide whether to draw and does not store it.
    EXPECT_EQ(frame.at(11, 20), 0x44556600u);
    EXPECT_EQ(frame.at(12, 20), 0xAABBCC00u);
}

// x and y place the picture's top left corner and may be negative or far outside the frame;
// visible is in the picture's own coordinates.
struct PlacementCase {
    const char* name;
    int x, y;
    PixelSet visible;  // source pixels expected in the frame
};
// GoogleTest finds this overload through the argument's type and prints the name in its messages
// instead of the bytes of the struct.
void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class DrawImagePlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(DrawImagePlacement, ShowsOnlyTheVisiblePart) {
    const PlacementCase& c = GetParam();
    TestImage img(4, 3);
    TestFrame frame;
    gfx_drawimage(frame.data(), &img.image, c.x, c.y);
    PixelSet expected;
    // Source pixel (sx, sy) belongs at frame pixel (x + sx, y + sy): for above_left at (-2, -1),
    // source (2, 1) lands on (0, 0). The INT_MIN and INT_MAX cases have an empty set, so this sum
    // is not computed for them and cannot overflow.
    for (auto [sx, sy] : c.visible) {
        expected.insert({c.x + sx, c.y + sy});
        EXPECT_EQ(frame.at(c.x + sx, c.y + sy), img.pixel(sx, sy));
    }
    // Comparing whole sets catches a missing pixel as well as one drawn where nothing should be.
    EXPECT_EQ(frame.changed(), expected);
    EXPECT_TRUE(frame.guard_intact());
}

// The boxes are inclusive column and row ranges of the 4 x 3 picture. At (637, 358) there is room
// for 640 - 637 = 3 columns and 360 - 358 = 2 rows, hence 0..2 and 0..1; at x = 640 or y = 360 the
// picture starts just past the edge.
INSTANTIATE_TEST_SUITE_P(Clipping, DrawImagePlacement,
                         testing::Values(PlacementCase{"inside", 100, 50, pixel_box(0, 3, 0, 2)},
                                         PlacementCase{"above_left", -2, -1, pixel_box(2, 3, 1, 2)},
                                         PlacementCase{"below_right", 637, 358,
                                                       pixel_box(0, 2, 0, 1)},
                                         PlacementCase{"at_bottom_edge", 0, 360, {}},
                                         PlacementCase{"at_right_edge", 640, 0, {}},
                                         PlacementCase{"far_above_left", INT_MIN, INT_MIN, {}},
                                         PlacementCase{"far_below_right", INT_MAX, INT_MAX, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrawImage, RecordsWithoutPixelsDrawNothing) {
    gfx_image unloaded{};
    gfx_image failed_with_size{nullptr, 100, 100};  // a failed load may leave a size behind
    TestFrame frame;
    Canvas canvas;
    // Both records draw into the same frame and canvas, so one check after the loop covers them
    // together.
    for (const gfx_image* image : {&unloaded, &failed_with_size}) {
        gfx_drawimage(frame.data(), image, 0, 0);
        gfx_rotateimage(canvas.data(), image, 96, 96, 0.5, 2.0);
    }
    EXPECT_TRUE(frame.changed().empty());
    EXPECT_TRUE(canvas.changed().empty());
}

// ---- gfx_rotateimage -------------------------------------------------------------------------

TEST(RotateImage, RoundsHalvesAwayFromZero) {
    TestImage img(5, 1);  // hw = 2.5: with cx = 2 canvas column x reads source x + 0.5
    Canvas canvas;
    gfx_rotateimage(canvas.data(), &img.image, 2.0, 0.5, 0.0, 1.0);
    // Column 4 would read 4.5, which rounds to 5, past the last source column, so the row ends at
    // column 3. Rounding halves to even would give 0, 2, 2, 4 for columns 0 to 3 instead of 1, 2,
    // 3, 4.
    EXPECT_EQ(canvas.changed(), pixel_box(0, 3, 0, 0));
    EXPECT_EQ(canvas.at(0, 0), img.pixel(1, 0));  // 0.5 -> 1: source column 0 never shows
    EXPECT_EQ(canvas.at(1, 0), img.pixel(2, 0));
    EXPECT_EQ(canvas.at(3, 0), img.pixel(4, 0));  // 3.5 -> 4
}

// The centre (100, 75) is half of 200 x 150, so with no turn and scale 1 canvas pixel (x, y) reads
// source (x, y) exactly. The picture is wider than the canvas, which cuts off columns 192 to 199.
TEST(RotateImage, UnturnedEqualsDrawImageCutToTheCanvas) {
    TestImage img(200, 150);
    // The fixed seed puts the holes in the same places on every run. Some picks repeat, so there
    // are at most 3000 holes among the 30000 pixels.
    std::mt19937 rng(7);
    for (int i = 0; i < 3000; i++) img.rgba[(rng() % (200 * 150)) * 4 + 3] = 0;  // holes
    TestFrame frame;
    Canvas canvas;
    gfx_drawimage(frame.data(), &img.image, 0, 0);
    gfx_rotateimage(canvas.data(), &img.image, 100.0, 75.0, 0.0, 1.0);
    // The comparison also covers the holes and the rows from 150 down, where neither drawer writes
    // and both buffers must still hold the background.
    for (int y = 0; y < GFX_CANVAS_SIZE; y++)
        for (int x = 0; x < GFX_CANVAS_SIZE; x++)
            ASSERT_EQ(canvas.at(x, y), frame.at(x, y)) << x << "," << y;
    EXPECT_TRUE(canvas.guards_intact());
}

TEST(RotateImage, NegativeScaleTurnsByHalfATurn) {
    TestImage img(4, 2);  // hw = 2, hh = 1
    Canvas canvas;
    gfx_rotateimage(canvas.data(), &img.image, 10.0, 10.0, 0.0, -1.0);
    // u = (10 - x) + 2, v = (10 - y) + 1: the picture upside down and mirrored.
    EXPECT_EQ(canvas.changed(), pixel_box(9, 12, 10, 11));
    // Column 9 shows source column 3 and column 12 shows source column 0; row 10 shows source row
    // 1.
    for (auto [x, y] : pixel_box(9, 12, 10, 11))
        EXPECT_EQ(canvas.at(x, y), img.pixel(12 - x, 11 - y)) << x << "," << y;
}

TEST(RotateImage, QuarterTurnIsClockwise) {
    TestImage img(3, 1);  // a horizontal bar turned by +pi/2 stands upright, first pixel on top
    Canvas canvas;
    // With hw = 1.5 and hh = 0.5 this gives u = y - 19 and v = 21 - x, so column 21 holds the bar
    // and row 19 its first pixel. The cosine of M_PI / 2 is tiny but not 0 in a double; that does
    // no harm here, as u and v lie next to whole numbers and not next to halves.
    gfx_rotateimage(canvas.data(), &img.image, 20.5, 20.5, M_PI / 2, 1.0);
    EXPECT_EQ(canvas.changed(), pixel_box(21, 21, 19, 21));
    EXPECT_EQ(canvas.at(21, 19), img.pixel(0, 0));
    EXPECT_EQ(canvas.at(21, 21), img.pixel(2, 0));
}

TEST(RotateImage, ClipsToTheCanvas) {
    TestImage img(64, 64);
    Canvas canvas;
    // Scaled by 3 the picture is 192 pixels square and its centre sits on the bottom left corner
    // of the canvas, so most of it hangs over the left and bottom edges.
    gfx_rotateimage(canvas.data(), &img.image, 0.0, 191.0, 0.3, 3.0);
    EXPECT_FALSE(canvas.changed().empty());
    EXPECT_TRUE(canvas.guards_intact());
}

struct HostileRotation {
    const char* name;
    double cx, cy, angle, scale;
};
void PrintTo(const HostileRotation& c, std::ostream* os) {
    *os << c.name;
}

class RotateImageHostile : public testing::TestWithParam<HostileRotation> {};

// Besides leaving the canvas untouched, the call must get through these values without converting
// a NaN or an out-of-range double to an integer, which is undefined in C++.
TEST_P(RotateImageHostile, DrawsNothing) {
    const HostileRotation& c = GetParam();
    TestImage img(16, 8);
    Canvas canvas;
    gfx_rotateimage(canvas.data(), &img.image, c.cx, c.cy, c.angle, c.scale);
    EXPECT_TRUE(canvas.changed().empty());
    EXPECT_TRUE(canvas.guards_intact());
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The centre of scale_tiny is 96.5 because no pixel then has an offset of 0: the smallest, 0.5 /
// 1e-300, is already far outside the picture. With 96 the pixel (96, 96) would have offset 0 and
// read the middle texel. An infinite scale draws nothing, while the finite 1e300 in the next test
// fills the canvas. 3e9 is an ordinary double but larger than INT_MAX.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RotateImageHostile,
    testing::Values(HostileRotation{"scale_zero", 96, 96, 0.3, 0.0},
                    HostileRotation{"scale_negative_zero", 96, 96, 0.0, -0.0},
                    HostileRotation{"scale_nan", 96, 96, 0.0, kNaN},
                    HostileRotation{"scale_infinite", 96, 96, 0.0, kInf},
                    HostileRotation{"scale_infinite_turned", 96, 96, 0.3, kInf},
                    HostileRotation{"scale_tiny", 96.5, 96.5, 0.0, 1e-300},
                    HostileRotation{"angle_nan", 96, 96, kNaN, 1.0},
                    HostileRotation{"angle_infinite", 96, 96, -kInf, 1.0},
                    HostileRotation{"centre_nan", kNaN, 96, 0.0, 1.0},
                    HostileRotation{"centre_infinite", 96, kInf, 0.0, 1.0},
                    HostileRotation{"centre_far_away", -1e300, 1e300, 0.0, 1.0},
                    HostileRotation{"centre_beyond_int", 3e9, 96, 0.0, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RotateImage, HugeScaleFillsTheCanvasWithTheCentrePixel) {
    TestImage img(16, 8);
    Canvas canvas;
    gfx_rotateimage(canvas.data(), &img.image, 96, 96, 0.0, 1e300);
    EXPECT_EQ(canvas.changed().size(), Canvas::kPixels);
    EXPECT_EQ(canvas.at(0, 0), img.pixel(8, 4));  // dx, dy vanish: u = round(8), v = round(4)
    EXPECT_TRUE(canvas.guards_intact());
}

// ---- gfx_loadimage ---------------------------------------------------------------------------

TEST(LoadImage, DecodesARealPngToRgba) {
    TestImage src(5, 3, 255);
    // Transparent, but with colour bytes that are not 0: the comparison of the bytes below also
    // proves that loading keeps the colour of transparent texels.
    src.set(2, 1, 0x10, 0x20, 0x30, 0, 5);
    ASSERT_TRUE(stbi_write_png("load_rgba.png", 5, 3, 4, src.rgba.data(), 5 * 4));
    gfx_image image{};
    gfx_loadimage("load_rgba.png", &image);
    // This has to be an ASSERT: the next checks build a vector from image.data and would read
    // through a null pointer if the test went on.
    ASSERT_NE(image.data, nullptr);
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 3);
    EXPECT_EQ(std::vector<uint8_t>(image.data, image.data + 5 * 3 * 4), src.rgba);

    TestFrame frame;  // and it draws, its transparent pixel skipped
    gfx_drawimage(frame.data(), &image, 0, 0);
    PixelSet expected = pixel_box(0, 4, 0, 2);
    expected.erase({2, 1});
    EXPECT_EQ(frame.changed(), expected);
    gfx_free_image(&image);
}

TEST(LoadImage, WidensGreyToOpaqueRgba) {
    // Each grey value g must come back as the four bytes g, g, g, 255, so 7 becomes 7, 7, 7, 255
    // and four pixels become 16 bytes.
    const uint8_t grey[] = {0, 128, 255, 7};
    ASSERT_TRUE(stbi_write_png("load_grey.png", 2, 2, 1, grey, 2));
    gfx_image image{};
    gfx_loadimage("load_grey.png", &image);
    ASSERT_NE(image.data, nullptr);
    EXPECT_EQ(
        std::vector<uint8_t>(image.data, image.data + 16),
        (std::vector<uint8_t>{0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255, 7, 7, 7, 255}));
    gfx_free_image(&image);
}

// Writes bytes to the file `name` and loads it.
gfx_image load_written(const char* name, const std::string& bytes) {
    // The caller owns the pixels in the returned record. If the file cannot be opened the record
    // stays empty; ADD_FAILURE marks the test as failed without returning, which ASSERT macros
    // cannot do in a function that returns a value.
    gfx_image image{};
    std::FILE* f = std::fopen(name, "wb");
    if (!f) {
        ADD_FAILURE() << "cannot write " << name;
        return image;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Closing first writes out the buffered bytes; otherwise the loader could open a file that is
    // still short.
    std::fclose(f);
    gfx_loadimage(name, &image);
    return image;
}

TEST(LoadImage, MissingOrGarbageFileLeavesNoPixels) {
    gfx_image missing{};
    gfx_loadimage("no_such_picture.png", &missing);
    EXPECT_EQ(missing.data, nullptr);
    EXPECT_EQ(missing.width, 0);
    EXPECT_EQ(missing.height, 0);

    // The signature is that of a real PNG, so the file is recognised as one, and the decoder fails
    // on the text that stands where the first chunk should be.
    gfx_image broken = load_written("garbage.png", "\x89PNG\r\n\x1a\n this is not a picture");
    EXPECT_EQ(broken.data, nullptr);

    TestFrame frame;
    Canvas canvas;
    gfx_drawimage(frame.data(), &broken, 0, 0);
    gfx_rotateimage(canvas.data(), &broken, 96, 96, 0, 1);
    EXPECT_TRUE(frame.changed().empty());
    EXPECT_TRUE(canvas.changed().empty());
}

// A BMP header of width w and height h, 24 bits a pixel, with 16 bytes of pixel data after it.
std::string bmp_declaring(int32_t w, int32_t h) {
    // Builds a little-endian number, lowest byte first: le(70, 4) gives the bytes 70, 0, 0, 0.
    auto le = [](uint32_t v, int bytes) {
        std::string out;
        for (int k = 0; k < bytes; k++) out += static_cast<char>((v >> (8 * k)) & 0xFF);
        return out;
    };
    // 54 is the 14-byte file header plus the 40-byte info header, and 70 adds the 16 bytes of
    // pixels. Those are just enough for 2 x 2: a row of 2 * 3 = 6 bytes is padded to 8, times two
    // rows. The size fields stay the same whatever w and h declare.
    return "BM" + le(70, 4) + le(0, 4) + le(54, 4) + le(40, 4) + le(uint32_t(w), 4) +
           le(uint32_t(h), 4) + le(1, 2) + le(24, 2) + le(0, 4) + le(16, 4) + le(2835, 4) +
           le(2835, 4) + le(0, 4) + le(0, 4) + std::string(16, '\0');
}

TEST(LoadImage, PictureWithoutRowsOrColumnsLeavesNoPixels) {
    const std::pair<int32_t, int32_t> sizes[] = {{0, 0}, {3, 0}, {0, 2}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // The same file name is used for every size; opening with "wb" empties it before each
        // write.
        gfx_image image = load_written("empty_sides.bmp", bmp_declaring(w, h));
        EXPECT_EQ(image.data, nullptr);
        gfx_free_image(&image);
    }
    // The same header with sides of 2 is a picture: the files are read.
    gfx_image image = load_written("empty_sides.bmp", bmp_declaring(2, 2));
    EXPECT_NE(image.data, nullptr);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    gfx_free_image(&image);
}

TEST(FreeImage, ReleasesALoadedPictureAndEmptiesTheRecord) {
    const uint8_t grey[] = {10, 20, 30, 40, 50, 60};
    ASSERT_TRUE(stbi_write_png("free_me.png", 3, 2, 1, grey, 3));
    gfx_image image;  // no initialiser: empty
    EXPECT_EQ(image.data, nullptr);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    gfx_free_image(&image);  // an empty record is left as it is
    gfx_loadimage("free_me.png", &image);
    ASSERT_NE(image.data, nullptr);
    gfx_free_image(&image);
    // The reset to null and 0 x 0 matters because the record is used again below: it is freed a
    // second time and then drawn.
    EXPECT_EQ(image.data, nullptr);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    gfx_free_image(&image);  // twice: harmless (the sanitizers would report a double free)
    gfx_free_image(nullptr);
    TestFrame frame;  // a freed record draws nothing
    gfx_drawimage(frame.data(), &image, 0, 0);
    EXPECT_TRUE(frame.changed().empty());
}

// ---- gfx_draw_canvas -------------------------------------------------------------------------

struct CanvasPlacement {
    const char* name;
    int x, y;
};

class DrawCanvas : public testing::TestWithParam<CanvasPlacement> {};

// Every canvas word lands unchanged at (x + column, y + row) where that is inside the frame, and
// nowhere else.
TEST_P(DrawCanvas, CopiesTheVisiblePartWordForWord) {
    const CanvasPlacement& c = GetParam();
    Canvas canvas;
    // The multiplier is odd, so the products modulo 2^32 differ for every index and no two canvas
    // words are equal. A word copied to the wrong place cannot pass for the right one.
    for (size_t i = 0; i < Canvas::kPixels; i++) canvas.data()[i] = uint32_t(i * 2654435761u + 1);
    TestFrame frame;
    gfx_draw_canvas(frame.data(), canvas.data(), c.x, c.y);
    PixelSet expected;
    for (int row = 0; row < GFX_CANVAS_SIZE; row++)
        for (int col = 0; col < GFX_CANVAS_SIZE; col++) {
            // The sums are done in 64 bits because INT_MAX + 191 does not fit an int. They are
            // narrowed only after the range check on the next line.
            const int64_t fx = int64_t(c.x) + col, fy = int64_t(c.y) + row;
            if (fx < 0 || fx >= GFX_WIDTH || fy < 0 || fy >= GFX_HEIGHT) continue;
            expected.insert({int(fx), int(fy)});
            ASSERT_EQ(frame.at(int(fx), int(fy)), canvas.at(col, row)) << col << "," << row;
        }
    EXPECT_EQ(frame.changed(), expected);
    EXPECT_TRUE(frame.guard_intact());
}

// The canvas fits exactly at (448, 168), as 448 + 192 = 640 and 168 + 192 = 360. At x = -191
// canvas column 191 alone is left, in frame column 0; one step further, at -192, nothing is.
INSTANTIATE_TEST_SUITE_P(Placements, DrawCanvas,
                         testing::Values(CanvasPlacement{"inside", 10, 20},
                                         CanvasPlacement{"bottom_right_corner_exactly", 448, 168},
                                         CanvasPlacement{"cut_top_left", -100, -50},
                                         CanvasPlacement{"cut_bottom_right", 600, 300},
                                         CanvasPlacement{"one_column_left", -191, 0},
                                         CanvasPlacement{"all_left", -192, 0},
                                         CanvasPlacement{"all_right", 640, 0},
                                         CanvasPlacement{"all_below", 0, 360},
                                         CanvasPlacement{"all_above", 0, -192},
                                         CanvasPlacement{"int_min", INT_MIN, INT_MIN},
                                         CanvasPlacement{"int_max", INT_MAX, INT_MAX}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- gfx_save_png ----------------------------------------------------------------------------

TEST(SavePng, WritesWhatTheScreenShowsAsRgb) {
    TestFrame frame;
    for (int i = 0; i < GFX_FRAME_PIXELS; i++) frame.px[i] = uint32_t(i * 2654435761u);
    ASSERT_TRUE(gfx_save_png("saved_frame.png", frame.data()));
    int w = 0, h = 0, channels = 0;
    // Asking for 0 channels makes stb_image keep the file's own count, so the check for 3 looks at
    // the file and not at a conversion.
    uint8_t* rgb = stbi_load("saved_frame.png", &w, &h, &channels, 0);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(w, GFX_WIDTH);
    EXPECT_EQ(h, GFX_HEIGHT);
    EXPECT_EQ(channels, 3);  // the low byte is not alpha: it is dropped
    // Mismatches are counted so that a bad file gives one failure instead of up to 640 * 360 =
    // 230400.
    int wrong = 0;
    for (int i = 0; i < GFX_FRAME_PIXELS; i++) {
        const uint32_t p = frame.px[i];
        wrong += rgb[3 * i] != uint8_t(p >> 24) || rgb[3 * i + 1] != uint8_t(p >> 16) ||
                 rgb[3 * i + 2] != uint8_t(p >> 8);
    }
    EXPECT_EQ(wrong, 0);
    stbi_image_free(rgb);
}

TEST(SavePng, ReportsWhatItCannotWrite) {
    TestFrame frame;
    // Both output streams are captured to show that a failure is reported through the return value
    // alone, with nothing printed.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(gfx_save_png("no_such_directory/frame.png", frame.data()));
    EXPECT_FALSE(gfx_save_png(nullptr, frame.data()));
    EXPECT_FALSE(gfx_save_png("never_written.png", nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // With a null frame the function must give up before it creates the file.
    EXPECT_EQ(std::fopen("never_written.png", "rb"), nullptr);
}

TEST(LoadImage, ReadsOtherFormatsThanPng) {
    TestImage src(4, 3, 255);
    ASSERT_TRUE(stbi_write_bmp("load_rgba.bmp", 4, 3, 4, src.rgba.data()));
    ASSERT_TRUE(stbi_write_tga("load_rgba.tga", 4, 3, 4, src.rgba.data()));
    for (const char* file : {"load_rgba.bmp", "load_rgba.tga"}) {
        gfx_image image{};
        gfx_loadimage(file, &image);
        ASSERT_NE(image.data, nullptr) << file;
        EXPECT_EQ(image.width, 4);
        EXPECT_EQ(image.height, 3);
        EXPECT_EQ(std::vector<uint8_t>(image.data, image.data + 4 * 3 * 4), src.rgba) << file;
        // The pixels can be released this way because they come from stb_image's allocator.
        stbi_image_free(image.data);
    }
}

// ---- gfx_loadimage: size limits --------------------------------------------------------------

std::string le16(int v) {
    return {char(v & 0xFF), char((v >> 8) & 0xFF)};
}
// PNG stores its numbers highest byte first: 20000 becomes 0x00, 0x00, 0x4E, 0x20.
std::string be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// An uncompressed 32-bit TGA header (top row first) declaring width x height, followed by five
// bytes: 23 bytes in all. The decoder makes up the pixels the file lacks.
std::string tga_declaring(int width, int height) {
    // The explicit length 3 is needed because the literal starts with zero bytes and would
    // otherwise end at once. The header is 3 + 9 + 2 + 2 + 2 = 18 bytes.
    return std::string("\0\0\x02", 3) + std::string(9, '\0') + le16(width) + le16(height) +
           "\x20\x28" + std::string(5, '\x7F');
}

uint32_t crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char c : bytes) {
        crc ^= c;
        // 0 - (crc & 1) is a mask: 0xFFFFFFFF when the lowest bit is set, so the polynomial is
        // applied, and 0 when it is clear.
        for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// A PNG signature and header declaring width x height (8-bit grey, as a font sheet), then an
// empty IDAT and IEND.
std::string png_declaring(uint32_t width, uint32_t height) {
    // The length field counts the body alone, while the checksum covers the type and the body, so
    // the two are joined before crc32 is called.
    auto chunk = [](const char* type, const std::string& body) {
        const std::string typed = type + body;
        return be32(uint32_t(body.size())) + typed + be32(crc32(typed));
    };
    // The width and height take 8 bytes and the five here (bit depth 8, colour type 0 for grey,
    // then three zeros) bring the header to the 13 bytes PNG requires. The length is given because
    // of the zero bytes.
    const std::string header = be32(width) + be32(height) + std::string("\x08\0\0\0\0", 5);
    const std::string idat("\x78\x01\x01\x00\x00\xFF\xFF", 7);  // an empty stored block
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", idat) +
           chunk("IEND", "");
}

struct SizeLimitCase {
    const char* name;
    std::string file;
    int width, height;  // what loads; 0 x 0 when refused
};

class LoadImageSizeLimit : public testing::TestWithParam<SizeLimitCase> {};

// Files whose headers declare huge pictures once took gigabytes and seconds to "decode". Over the
// limit nothing is decoded and the record is left empty; at the limit the picture loads.
TEST_P(LoadImageSizeLimit, RefusesOversizedPicturesBeforeDecoding) {
    // Some of these files hold TGA data under a .png name. stb_image recognises a format by the
    // contents, so the name does not matter.
    const SizeLimitCase& c = GetParam();
    const std::string path = std::string("limit_") + c.name + ".png";  // named like our pictures
    std::ofstream(path, std::ios::binary) << c.file;
    // The record starts with a size of 7 x 9, so a refusal passes the checks below only if the
    // loader really clears the old values.
    gfx_image image{nullptr, 7, 9};
    const long growth_mb = peak_growth_mb([&] {
        gfx_loadimage(path.c_str(), &image);
        std::free(image.data);
    });
    if (c.width == 0) {
        // Decoding 4097 x 4097 pixels at 4 bytes each would take about 64 MB, far above the 8
        // allowed here.
        EXPECT_LE(growth_mb, 8) << "a refused picture must not be decoded";
        EXPECT_GE(growth_mb, 0);
    } else {
        EXPECT_LE(growth_mb, 200);  // the 64 MB picture and the decoder's working space
        // The lower bound shows that the measurement notices a decoded picture at all; without it
        // the small growth of the refused files would prove little.
        EXPECT_GE(growth_mb, 60);
    }

    // The measured load has already freed its pixels, so the checks below need a load of their
    // own.
    gfx_loadimage(path.c_str(), &image);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.data != nullptr, c.width > 0);
    TestFrame frame;
    gfx_drawimage(frame.data(), &image, 0, 0);
    EXPECT_EQ(frame.changed().empty(), c.width == 0);
    std::free(image.data);
}

// The cases stand on both sides of two limits: a side may be at most 8192, and the area at most
// 8192 * 2048 = 16777216 pixels. 8193 x 1 breaks only the first; 8192 x 2049 and 4097 x 4097
// (16785409 pixels) break only the second. 23170 is the largest side of a square whose size at 4
// bytes a pixel still fits a signed 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadImageSizeLimit,
    testing::Values(SizeLimitCase{"tga_23_bytes_23170x23170", tga_declaring(23170, 23170), 0, 0},
                    SizeLimitCase{"png_20000x20000", png_declaring(20000, 20000), 0, 0},
                    SizeLimitCase{"png_944x400000", png_declaring(944, 400000), 0, 0},
                    SizeLimitCase{"tga_8193x1", tga_declaring(8193, 1), 0, 0},
                    SizeLimitCase{"tga_1x8193", tga_declaring(1, 8193), 0, 0},
                    SizeLimitCase{"tga_4097x4097", tga_declaring(4097, 4097), 0, 0},
                    SizeLimitCase{"tga_8192x2049", tga_declaring(8192, 2049), 0, 0},
                    SizeLimitCase{"tga_8192x2048", tga_declaring(8192, 2048), 8192, 2048},
                    SizeLimitCase{"tga_2048x8192", tga_declaring(2048, 8192), 2048, 8192}),
    [](const auto& info) { return std::string(info.param.name); });

// Writes a sheet of drawn and rotated images to image_sheet.png for a look.
TEST(ImageSheet, RendersToPng) {
    TestImage img(48, 32);
    for (int y = 0; y < 32; y++)  // a transparent hole in the middle
        for (int x = 0; x < 48; x++)
            if ((x - 24) * (x - 24) + (y - 16) * (y - 16) < 64) img.rgba[(y * 48 + x) * 4 + 3] = 0;
    TestFrame frame;
    gfx_cls(frame.data(), 0x20202000);
    gfx_drawimage(frame.data(), &img.image, 10, 10);
    // Cut by two edges: the right 28 columns and the top 20 rows of the picture remain visible.
    gfx_drawimage(frame.data(), &img.image, -20, 340);
    // The turn goes from 0 to 1.5 radians and the scale from 1 to 4. A new canvas each time keeps
    // the previous picture out of the next one.
    for (int i = 0; i < 4; i++) {
        Canvas canvas;
        gfx_rotateimage(canvas.data(), &img.image, 96, 96, i * 0.5, 1.0 + i);
        // Canvas columns 21 to 170, the 150 around the centre, go to frame column 10 + 155 * i;
        // the last copy ends at 10 + 465 + 149 = 624, inside the 640. Background pixels are
        // skipped so that the grey fill shows around the pictures and through their holes.
        for (int y = 0; y < GFX_CANVAS_SIZE; y++)
            for (int x = 0; x < 150; x++)
                if (canvas.at(x + 21, y) != kBackground)
                    frame.px[(y + 80) * GFX_WIDTH + 10 + i * 155 + x] = canvas.at(x + 21, y);
        EXPECT_TRUE(canvas.guards_intact());
    }
    EXPECT_TRUE(gfx_save_png("image_sheet.png", frame.data()));
}

}  // namespace
