// Text: the built-in 8 x 8 font's pixels, newlines, bytes without a glyph, clipping at every
// edge and hostile positions; fonts loaded from real PNG sheets through gfx_loadfont.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "support/frame_fixture.h"
#include "support/guarded_frame.h"
#include "support/temp_dir.h"

namespace {

constexpr uint32_t kInk = 0xF6E3C1FF;

PixelSet drawn(const gfx_font* font, int x, int y, const char* text) {
    GuardedFrame guarded;
    gfx_text(guarded.frame(), font, x, y, text, kInk);
    EXPECT_TRUE(guarded.guards_intact());
    PixelSet out;
    for (int i = 0; i < GFX_FRAME_PIXELS; i++) {
        const uint32_t p = guarded.frame()[i];
        EXPECT_TRUE(p == kBackground || p == kInk);
        if (p == kInk) out.insert({i % GFX_WIDTH, i / GFX_WIDTH});
    }
    return out;
}

PixelSet shifted(const PixelSet& pixels, int dx, int dy) {
    PixelSet out;
    for (auto [x, y] : pixels) out.insert({x + dx, y + dy});
    return out;
}

// The built-in 'T' with its cell's top-left pixel at (x, y): a bar on the cell's columns 1..5,
// then a stem on column 3 down to row 6.
PixelSet letter_t(int x, int y) {
    PixelSet out = pixel_box(x + 1, x + 5, y, y);
    for (int r = 1; r <= 6; r++) out.insert({x + 3, y + r});
    return out;
}

PixelSet joined(std::initializer_list<PixelSet> sets) {
    PixelSet out;
    for (const PixelSet& s : sets) out.insert(s.begin(), s.end());
    return out;
}

struct TextCase {
    const char* name;
    int x, y;
    const char* text;
    PixelSet expected;
};

const TextCase kBuiltin[] = {
    {"one_glyph", 10, 20, "T", letter_t(10, 20)},
    {"advances_one_cell", 10, 20, "TT", joined({letter_t(10, 20), letter_t(18, 20)})},
    {"space_is_blank", 10, 20, "T T", joined({letter_t(10, 20), letter_t(26, 20)})},
    {"newline_returns_to_x", 10, 20, "TT\nT",
     joined({letter_t(10, 20), letter_t(18, 20), letter_t(10, 28)})},
    {"blank_lines", 0, 0, "\n\nT", letter_t(0, 16)},
    // 'g' reaches the cell's last row (row 7): ".###." on columns 2..4.
    {"descender_on_row_7", 0, 0, "g",
     PixelSet{{2, 2},
              {3, 2},
              {4, 2},
              {5, 2},
              {1, 3},
              {5, 3},
              {1, 4},
              {5, 4},
              {2, 5},
              {3, 5},
              {4, 5},
              {5, 5},
              {5, 6},
              {2, 7},
              {3, 7},
              {4, 7}}},
    // Bytes without a glyph leave their cell blank: control codes, 127, every byte of UTF-8.
    {"control_code_blank_cell", 10, 20, "\x01T", letter_t(18, 20)},
    {"tab_blank_cell", 10, 20, "\tT", letter_t(18, 20)},
    {"code_127_blank_cell", 10, 20, "\x7FT", letter_t(18, 20)},
    {"utf8_two_blank_cells", 10, 20, "\xC3\xA9T", letter_t(26, 20)},
    {"empty_text", 10, 20, "", {}},
    // Clipped at each edge: the part inside the frame.
    {"clipped_left", -3, 20, "T",
     PixelSet{{0, 20}, {1, 20}, {2, 20}, {0, 21}, {0, 22}, {0, 23}, {0, 24}, {0, 25}, {0, 26}}},
    {"clipped_right", 636, 20, "T",
     PixelSet{{637, 20},
              {638, 20},
              {639, 20},
              {639, 21},
              {639, 22},
              {639, 23},
              {639, 24},
              {639, 25},
              {639, 26}}},
    {"clipped_top", 10, -5, "T", PixelSet{{13, 0}, {13, 1}}},
    {"clipped_bottom", 10, 358, "T",
     PixelSet{{11, 358}, {12, 358}, {13, 358}, {14, 358}, {15, 358}, {13, 359}}},
    {"newline_back_into_the_frame", 10, -8, "TTTT\nT", letter_t(10, 0)},
    {"from_the_left_into_the_frame", -16, 0, "TTT", letter_t(0, 0)},
    // Hostile positions: nothing shows and nothing overflows.
    {"int_min", INT_MIN, INT_MIN, "TTTT\nTTTT", {}},
    {"int_max", INT_MAX, INT_MAX, "TTTT\nTTTT", {}},
    {"int_max_x", INT_MAX - 1, 10, "TTTTTTTT", {}},
    {"int_max_y_newlines", 10, INT_MAX - 1, "T\nT\nT\n", {}},
    {"int_min_x_back_to_min", INT_MIN, 10, "TTTT\nTT", {}},
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class BuiltinText : public testing::TestWithParam<TextCase> {};

TEST_P(BuiltinText, DrawsExactlyItsPixels) {
    const TextCase& c = GetParam();
    EXPECT_EQ(drawn(nullptr, c.x, c.y, c.text), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Text, BuiltinText, testing::ValuesIn(kBuiltin),
                         [](const auto& info) { return std::string(info.param.name); });

// Every printable code has a glyph within its cell's columns 1..5 (a blank column between
// neighbours) and only the space is empty; all glyphs differ.
TEST(BuiltinFont, EveryPrintableCodeHasItsOwnGlyph) {
    std::vector<PixelSet> seen;
    for (int code = 32; code <= 126; code++) {
        const char text[2] = {char(code), 0};
        const PixelSet pixels = drawn(nullptr, 0, 0, text);
        EXPECT_EQ(pixels.empty(), code == ' ') << code;
        for (auto [x, y] : pixels) {
            EXPECT_GE(x, 1) << char(code);
            EXPECT_LE(x, 5) << char(code);
            EXPECT_LE(y, 7) << char(code);
        }
        for (size_t k = 0; k < seen.size(); k++)
            EXPECT_NE(seen[k], pixels) << char(code) << " looks like " << char(32 + k);
        seen.push_back(pixels);
    }
}

// A text cut by any edge shows the pixels of the whole text that fall inside the frame.
TEST(BuiltinText, ClippingKeepsThePartInside) {
    const char* text = "Marzipan!\n{gyp} 0123\n~|_";
    const PixelSet whole = drawn(nullptr, 100, 100, text);
    ASSERT_GT(whole.size(), 100u);
    const int xs[] = {-90, -40, -7, -1, 0, 560, 600, 633, 639, 640};
    const int ys[] = {-30, -17, -8, -1, 0, 330, 345, 352, 359, 360};
    for (int x : xs)
        for (int y : ys) {
            PixelSet want;
            for (auto [px, py] : shifted(whole, x - 100, y - 100))
                if (px >= 0 && px < GFX_WIDTH && py >= 0 && py < GFX_HEIGHT) want.insert({px, py});
            ASSERT_EQ(drawn(nullptr, x, y, text), want) << x << "," << y;
        }
}

TEST(BuiltinText, NullTextDrawsNothing) {
    EXPECT_TRUE(drawn(nullptr, 10, 10, nullptr).empty());
    gfx_font font;
    EXPECT_TRUE(drawn(&font, 10, 10, nullptr).empty());
}

// The colour is stored unchanged, alpha byte included.
TEST(BuiltinText, StoresTheColourUnchanged) {
    TestFrame frame;
    gfx_text(frame.data(), nullptr, 0, 0, "T", 0x01020304);
    EXPECT_EQ(frame.at(1, 0), 0x01020304u);
    EXPECT_EQ(frame.at(0, 0), kBackground);
}

// ---- Fonts from pictures -----------------------------------------------------------------------

// A sheet of 4 x 2 glyphs of 3 x 4 pixels for the codes 'A' .. 'H', with one spare row of pixels
// below them. Glyph k has ink on its first k + 1 pixels in reading order; the other pixels are
// opaque black, transparent white or (in glyph 'C') transparent grey, none of which is ink.
struct Sheet {
    static constexpr int kW = 3, kH = 4, kColumns = 4, kRows = 2;
    static constexpr int kWidth = kW * kColumns, kHeight = kH * kRows + 1;
    std::vector<uint8_t> rgba = std::vector<uint8_t>(kWidth * kHeight * 4, 0);
    Sheet() {
        for (int k = 0; k < kColumns * kRows; k++)
            for (int i = 0; i < kW * kH; i++) {
                const int x = (k % kColumns) * kW + i % kW, y = (k / kColumns) * kH + i / kW;
                uint8_t* p = &rgba[(y * kWidth + x) * 4];
                if (i <= k) {
                    p[0] = 200, p[1] = 90, p[2] = 30, p[3] = 255;  // ink: any colour
                } else if (k == 2) {
                    p[0] = p[1] = p[2] = 128, p[3] = 0;
                } else if (i % 2) {
                    p[0] = p[1] = p[2] = 255, p[3] = 0;
                } else {
                    p[3] = 255;  // opaque black
                }
            }
        for (int x = 0; x < kWidth; x++) rgba[(8 * kWidth + x) * 4 + 3] = 255;  // spare row: ink
        for (int x = 0; x < kWidth; x++) rgba[(8 * kWidth + x) * 4] = 255;
    }
    std::string write(const TempDir& dir) const {
        const std::string path = dir.file("sheet.png");
        EXPECT_TRUE(stbi_write_png(path.c_str(), kWidth, kHeight, 4, rgba.data(), kWidth * 4));
        return path;
    }
};

PixelSet sheet_glyph(int k, int x, int y) {
    PixelSet out;
    for (int i = 0; i <= k; i++) out.insert({x + i % 3, y + i / 3});
    return out;
}

TEST(SheetFont, LoadsAndDrawsItsGlyphs) {
    TempDir dir;
    const std::string path = Sheet().write(dir);
    gfx_font font;
    ASSERT_TRUE(gfx_loadfont(path.c_str(), 3, 4, 'A', 4, &font));
    EXPECT_EQ(font.sheet.width, Sheet::kWidth);
    EXPECT_EQ(font.glyph_width, 3);
    EXPECT_EQ(font.glyph_height, 4);
    EXPECT_EQ(font.first_code, 'A');
    EXPECT_EQ(font.columns, 4);
    // A, B, C on one line; E and H below; '@' and 'I' lie outside the sheet's 8 glyphs (the
    // spare row of pixels holds no whole cell) and leave blank cells.
    EXPECT_EQ(drawn(&font, 20, 30, "ABC\nE@H\nI A"),
              joined({sheet_glyph(0, 20, 30), sheet_glyph(1, 23, 30), sheet_glyph(2, 26, 30),
                      sheet_glyph(4, 20, 34), sheet_glyph(7, 26, 34), sheet_glyph(0, 26, 38)}));
    // Clipped like the built-in font.
    EXPECT_EQ(drawn(&font, -1, -1, "H"), (PixelSet{{0, 0}, {1, 0}, {0, 1}}));  // H: pixels 0..7
    gfx_free_font(&font);
    EXPECT_EQ(font.sheet.data, nullptr);
    EXPECT_EQ(font.columns, 0);
    EXPECT_TRUE(drawn(&font, 0, 0, "ABC").empty());  // an emptied font draws nothing
    gfx_free_font(&font);                            // and frees nothing twice
    gfx_free_font(nullptr);
}

struct BadLoad {
    const char* name;
    bool missing_file;
    int glyph_width, glyph_height, first_code, columns;
};

const BadLoad kBadLoads[] = {
    {"missing_file", true, 3, 4, 'A', 4},
    {"columns_wider_than_the_sheet", false, 3, 4, 'A', 5},
    {"glyph_wider_than_the_sheet", false, 13, 4, 'A', 1},
    {"glyph_taller_than_the_sheet", false, 3, 10, 'A', 4},
    {"zero_width", false, 0, 4, 'A', 4},
    {"negative_height", false, 3, -4, 'A', 4},
    {"zero_columns", false, 3, 4, 'A', 0},
    {"columns_times_width_overflows", false, 65536, 4, 'A', 65536},
    {"int_max_everything", false, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
};

void PrintTo(const BadLoad& c, std::ostream* os) {
    *os << c.name;
}

class SheetFontLoad : public testing::TestWithParam<BadLoad> {};

// A sheet that does not load or cannot hold the layout gives false and an empty font, which
// draws nothing.
TEST_P(SheetFontLoad, RefusesWhatCannotWork) {
    const BadLoad& c = GetParam();
    TempDir dir;
    const std::string path = c.missing_file ? dir.file("none.png") : Sheet().write(dir);
    gfx_font font;
    font.columns = 99;  // left over from before: cleared
    EXPECT_FALSE(
        gfx_loadfont(path.c_str(), c.glyph_width, c.glyph_height, c.first_code, c.columns, &font));
    EXPECT_EQ(font.sheet.data, nullptr);
    EXPECT_EQ(font.columns, 0);
    EXPECT_TRUE(drawn(&font, 0, 0, "ABC").empty());
}

INSTANTIATE_TEST_SUITE_P(Text, SheetFontLoad, testing::ValuesIn(kBadLoads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SheetFont, NullArgumentsAreRefused) {
    gfx_font font;
    EXPECT_FALSE(gfx_loadfont(nullptr, 3, 4, 'A', 4, &font));
    EXPECT_FALSE(gfx_loadfont("sheet.png", 3, 4, 'A', 4, nullptr));
}

// A record filled by hand whose layout does not fit its pixels draws nothing (it would read
// outside the sheet).
TEST(SheetFont, HandMadeLayoutsBeyondTheSheetDrawNothing) {
    Sheet sheet;
    gfx_font font;
    font.sheet = {sheet.rgba.data(), Sheet::kWidth, Sheet::kHeight};
    font.first_code = 'A';
    const int layouts[][3] = {{3, 4, 5}, {4, 4, 4},  {3, 10, 1}, {INT_MAX, 4, 2},
                              {3, 0, 4}, {-3, 4, 4}, {3, 4, -1}};
    for (const auto& l : layouts) {
        font.glyph_width = l[0], font.glyph_height = l[1], font.columns = l[2];
        EXPECT_TRUE(drawn(&font, 0, 0, "ABCDEFGH").empty()) << l[0] << " " << l[1] << " " << l[2];
    }
    font.glyph_width = 3, font.glyph_height = 4, font.columns = 4;  // and the right one draws
    EXPECT_EQ(drawn(&font, 0, 0, "B"), sheet_glyph(1, 0, 0));
}

}  // namespace
