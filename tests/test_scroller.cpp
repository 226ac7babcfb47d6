/*
 * Checks the scrolling text band that scroller_frame draws into a 640-pixel-wide buffer: its
 * scroll position, wave, pixel values, byte limit, and behaviour with odd or missing fonts. Most
 * tests load a generated font and message, which builds the strip of glyph columns, then set the
 * scroll position, draw one frame and look at which pixels changed. The code under test works
 * through globals (font, font_width, font_height, text, text_size, scrlval), so a font has to be
 * in place before the strip is built, and the strip before drawing. Whole frames are compared with
 * a slow per-pixel model, while the last tests read the font sheet from disk.
 */
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scroller.h"
#include "scroller_strip.h"
#include "support/fifo.h"
#include "support/scroller_fixture.h"
#include "support/temp_dir.h"
#include <marzipan/gfx.h>

namespace {
// Drawn pixels are negated bytes, so they are 0 or 0xFFFFFF01 to 0xFFFFFFFF. This filler is none
// of these, which lets even background drawn as 0 count as written.
constexpr uint32_t kUntouched = 0x12345678;

// The drawing rule written out pixel by pixel, without any range resolution.
void reference_frame(std::vector<uint32_t>& dest, const std::vector<uint8_t>& strip, int64_t h,
                     int32_t position, uint32_t ticks) {
    for (int64_t i = 0; i < 640; i++) {
        // One wave spans about 503 columns (2 pi * 80) and repeats about every 2513 ticks (2 pi *
        // 400).
        const double wave =
            std::sin(static_cast<double>(i) / 80.0 - static_cast<double>(ticks) / 400.0);
        // Both roundings matter: h / 2 is an integer division, and the cast drops the fraction
        // toward zero, so 7.67 moves the band down 7 rows and -15.99 moves it up 15.
        const int64_t top = 320 - h / 2 + static_cast<int32_t>(wave * 16.0);
        for (int64_t j = 0; j < h; j++) {
            // Strip bytes run down each column, h per column. With h = 20, position 3 and i = 0, p
            // starts at 60 + 12800 = 12860, the top of strip column 643. The 12800 is a byte
            // count, so the columns it skips depend on the font height.
            const int64_t p = position * h + 12800 + i * h + j;
            if (p < 350 * h) continue;
            const uint32_t v = p < static_cast<int64_t>(strip.size()) ? strip[p] : 0;
            const int64_t at = (top + j) * 640 + i;
            // Rows outside the buffer are dropped one pixel at a time, so a band may cross either
            // end. Bytes past the strip's end were read as 0 and still overwrite the destination.
            if (at >= 0 && at < GFX_BUFFER_PIXELS) dest[at] = 0u - v;
        }
    }
}

// Sets scrlval so that the next frame draws at `position`.
void aim_at(int32_t position) {
    // A frame advances scrlval by 3 before it draws, so the value is set one step back. Position 0
    // is reached through the wrap: 8499 + 3 = 8502 is past 8500 and becomes 0.
    scrlval = position == 0 ? 8499.0 : position - 3.0;
}

class Scroller : public testing::Test {
  protected:
    // Draws accumulate here: nothing clears the buffer between them, so a test that draws
    // repeatedly and inspects each frame has to refill it with kUntouched.
    std::vector<uint32_t> frame = std::vector<uint32_t>(GFX_BUFFER_PIXELS, kUntouched);
    FontSheet sheet;

    void load(FontSheet s, const char* msg) {
        // The sheet stays in the fixture so that a test can also build its reference strip from
        // it. Selecting the font comes before building, because the strip is made from the current
        // font globals.
        sheet = std::move(s);
        use_font(sheet);
        scroller_build_strip(msg);
    }
    void draw(int32_t position, uint32_t ticks) {
        aim_at(position);
        scroller_frame(frame.data(), ticks);
    }
    // Rows of screen column x that the last draws changed.
    std::vector<int> rows_written(int x) const {
        // Rows come out in ascending order, so front() is the top of the band and back() its
        // bottom.
        std::vector<int> rows;
        for (int y = 0; y < GFX_BUFFER_PIXELS / 640; y++)
            if (frame[y * 640 + x] != kUntouched) rows.push_back(y);
        return rows;
    }
    bool untouched() const {
        return std::all_of(frame.begin(), frame.end(), [](uint32_t p) { return p == kUntouched; });
    }
    void TearDown() override { unload_font(); }
};

// ---- Scroll position --------------------------------------------------------------------------

struct PositionCase {
    const char* name;
    // Value of scrlval before the first frame. It stays a whole number, so doubles hold it exactly
    // and the test can compare with EXPECT_EQ.
    double before;
    int frames;
    double after;
};

class ScrollPosition : public Scroller, public testing::WithParamInterface<PositionCase> {};

TEST_P(ScrollPosition, StepsByThreeAndWrapsPast8500) {
    load(make_font(20, ink_everywhere), "A");
    scrlval = GetParam().before;
    for (int f = 0; f < GetParam().frames; f++) scroller_frame(frame.data(), 0);
    EXPECT_EQ(scrlval, GetParam().after);
}

// 2833 steps of 3 give 8499, still within 8500; step 2834 would give 8502 and returns to 0. A full
// cycle is therefore 2834 frames.
INSTANTIATE_TEST_SUITE_P(Frames, ScrollPosition,
                         testing::Values(PositionCase{"first_frame", 0.0, 1, 3.0},
                                         PositionCase{"last_before_wrap", 8496.0, 1, 8499.0},
                                         PositionCase{"wraps_to_zero", 8499.0, 1, 0.0},
                                         PositionCase{"one_cycle_less_one", 0.0, 2833, 8499.0},
                                         PositionCase{"cycle_of_2834_frames", 0.0, 2834, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Where the band lies --------------------------------------------------------------------

struct TopRowCase {
    const char* name;
    int height;
    uint32_t ticks;
    int column;
    int top;
};

class TopRow : public Scroller, public testing::WithParamInterface<TopRowCase> {};

TEST_P(TopRow, FollowsTruncatedWave) {
    const TopRowCase& c = GetParam();
    load(make_font(c.height, ink_everywhere),
         "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    draw(3, c.ticks);
    const std::vector<int> rows = rows_written(c.column);
    // The count is asserted first, since front() and back() on an empty vector would be undefined.
    // Count, first row and last row together prove that the band has no gaps.
    ASSERT_EQ(rows.size(), static_cast<size_t>(c.height));
    EXPECT_EQ(rows.front(), c.top);
    EXPECT_EQ(rows.back(), c.top + c.height - 1);  // contiguous
}

// A height of 20 at rest starts at 320 - 10 = 310, and 15 at 320 - 7 = 313. The largest tick count
// also shows that ticks are unsigned: taken as -1, column 639 would start at row 325 instead of
// 317.
INSTANTIATE_TEST_SUITE_P(
    Wave, TopRow,
    testing::Values(TopRowCase{"h16_base_row", 16, 0, 0, 312},
                    TopRowCase{"h20_base_row", 20, 0, 0, 310},
                    TopRowCase{"h15_half_height_truncates", 15, 0, 0, 313},
                    TopRowCase{"column_40_offset_7", 20, 0, 40, 317},              // 7.67
                    TopRowCase{"column_600_offset_15", 20, 0, 600, 325},           // 15.008
                    TopRowCase{"trough_truncates_to_minus_15", 20, 628, 0, 295},   // -15.99999
                    TopRowCase{"ticks_1000_column_123", 20, 1000, 123, 297},       // -13.13
                    TopRowCase{"largest_tick_count", 20, 4294967295u, 639, 317}),  // 7.95
    [](const auto& info) { return std::string(info.param.name); });

struct BandCase {
    int height;
    // For 16 rows the resting band is 312 to 327, so a shift of 16 either way gives 296 and 343.
    int highest_top, lowest_bottom;  // the bounds a 16-unit wave allows
};

class BandRows : public Scroller, public testing::WithParamInterface<BandCase> {};

TEST_P(BandRows, StayWithinWaveBounds) {
    const BandCase& c = GetParam();
    load(make_font(c.height, ink_everywhere),
         "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    int seen_top = 1 << 30, seen_bottom = -1;
    // 2600 ticks cover more than one full period of about 2513, so the sampled columns meet both
    // the crest and the trough.
    for (uint32_t ticks = 0; ticks < 2600; ticks += 50) {
        // Without the refill, rows from earlier ticks would remain and the height check below
        // would fail.
        std::fill(frame.begin(), frame.end(), kUntouched);
        draw(3, ticks);
        for (int x = 0; x < 640; x += 7) {
            const std::vector<int> rows = rows_written(x);
            ASSERT_EQ(rows.size(), static_cast<size_t>(c.height));
            seen_top = std::min(seen_top, rows.front());
            seen_bottom = std::max(seen_bottom, rows.back());
        }
    }
    EXPECT_GE(seen_top, c.highest_top);
    EXPECT_LE(seen_bottom, c.lowest_bottom);
    // Truncation toward zero: the wave's extremes reach 15 rows, never 16.
    EXPECT_EQ(seen_top, c.highest_top + 1);
    EXPECT_EQ(seen_bottom, c.lowest_bottom - 1);
}

INSTANTIATE_TEST_SUITE_P(Heights, BandRows,
                         testing::Values(BandCase{16, 296, 343}, BandCase{20, 294, 345}),
                         [](const testing::TestParamInfo<BandCase>& info) {
                             return "font_of_" + std::to_string(info.param.height) + "_rows";
                         });

// ---- Pixel values ----------------------------------------------------------------------------

struct PixelCase {
    uint8_t byte;
    uint32_t pixel;
};

class PixelValue : public Scroller, public testing::WithParamInterface<PixelCase> {};

TEST_P(PixelValue, IsTheNegatedByte) {
    const uint8_t v = GetParam().byte;
    // Every glyph pixel has the same byte, so the expected colour does not depend on which strip
    // column lands on which screen column.
    load(make_font(20, [v](int, int, int) { return v; }),
         "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    draw(3, 0);  // strip columns 643..1282: all glyph columns
    for (int x = 0; x < 640; x += 13) {
        const std::vector<int> rows = rows_written(x);
        ASSERT_EQ(rows.size(), 20u);
        for (int y : rows) ASSERT_EQ(frame[y * 640 + x], GetParam().pixel) << x << "," << y;
    }
}

// The subtraction wraps in 32 bits: 128 gives 0x100000000 - 0x80 = 0xFFFFFF80. Byte 0 stays 0, yet
// differs from the filler and so counts as drawn.
INSTANTIATE_TEST_SUITE_P(Bytes, PixelValue,
                         testing::Values(PixelCase{0, 0x00000000}, PixelCase{1, 0xFFFFFFFF},
                                         PixelCase{128, 0xFFFFFF80}, PixelCase{255, 0xFFFFFF01}),
                         [](const testing::TestParamInfo<PixelCase>& info) {
                             return "byte_" + std::to_string(info.param.byte);
                         });

// ---- The limit at 350 rows' worth of bytes ----------------------------------------------------

struct LimitCase {
    int position;
    int undrawn;  // leading screen columns left alone
};

class Limit : public Scroller, public testing::WithParamInterface<LimitCase> {};

TEST_P(Limit, LeavesLeadingColumnsOfTallFontUndrawn) {
    load(make_font(40, ink_everywhere), "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    draw(GetParam().position, 0);
    for (int x = 0; x < 640; x++) {
        const size_t expected = x < GetParam().undrawn ? 0 : 40;
        ASSERT_EQ(rows_written(x).size(), expected) << "column " << x;
    }
}

// At 40 rows, 12800 bytes are only 320 columns, so screen column x reads strip column 320 +
// position + x. Drawing starts at strip column 350, which leaves 30 - position columns alone, and
// none from position 30 on.
INSTANTIATE_TEST_SUITE_P(Positions, Limit,
                         testing::Values(LimitCase{0, 30}, LimitCase{3, 27}, LimitCase{27, 3},
                                         LimitCase{30, 0}, LimitCase{8499, 0}),
                         [](const testing::TestParamInfo<LimitCase>& info) {
                             return "position_" + std::to_string(info.param.position);
                         });

// 350 * 36 = 12600 is below 12800, so even position 0 starts past the limit.
TEST_F(Scroller, FontOf36RowsIsNeverLimited) {
    load(make_font(36, ink_everywhere), "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    draw(0, 0);
    for (int x = 0; x < 640; x++) ASSERT_EQ(rows_written(x).size(), 36u) << x;
}

// ---- The strip -------------------------------------------------------------------------------

TEST_F(Scroller, GlyphOffsetsAreSixteenColumnsApart) {
    load(make_font(20, ink_everywhere), "A");
    for (int k = 0; k < 59; k++) EXPECT_EQ(char_offsets[k], 16 * k);
    // 59 glyphs of 16 columns need a sheet 944 columns wide, so the last one starts at 928.
    EXPECT_EQ(char_offsets[58], 928);
}

TEST_F(Scroller, TwentyRowFontShowsWholeStripColumns) {
    // 12800 / 20 = 640: screen column i shows strip column 640 + position + i, row for row.
    load(make_font(20, glyph_pattern), "   HELLO, WORLD! 0123 (<) & - .");
    draw(7, 0);
    const int top0 = 310;  // ticks 0, column 0
    for (int j = 0; j < 20; j++) EXPECT_EQ(frame[(top0 + j) * 640], 0u - text[(640 + 7) * 20 + j]);
}

// ---- Whole frames against the reference -------------------------------------------------------

struct FrameCase {
    const char* name;
    int height;
    int width;
    std::string msg;
};

class WholeFrame : public Scroller, public testing::WithParamInterface<FrameCase> {};

TEST_P(WholeFrame, MatchesReference) {
    const FrameCase& c = GetParam();
    load(make_font(c.height, glyph_pattern, c.width), c.msg.c_str());
    const std::vector<uint8_t> strip = reference_strip(sheet, c.msg.c_str());
    // The size is asserted before the contents, because std::equal reads strip.size() bytes from
    // text. With the strip proven equal, a later mismatch points to the drawing.
    ASSERT_EQ(text_size, static_cast<int64_t>(strip.size()));
    ASSERT_TRUE(std::equal(strip.begin(), strip.end(), text));

    std::vector<uint32_t> expected(GFX_BUFFER_PIXELS);
    // The last position, 0, can only be drawn through the wrap, and 8499 is the highest position
    // before it.
    const int32_t positions[] = {3, 4200, 8499, 0};
    const uint32_t ticks[] = {0, 1234, 4294967295u, 77777};
    for (int f = 0; f < 4; f++) {
        std::fill(frame.begin(), frame.end(), kUntouched);
        std::fill(expected.begin(), expected.end(), kUntouched);
        draw(positions[f], ticks[f]);
        reference_frame(expected, strip, c.height, positions[f], ticks[f]);
        ASSERT_TRUE(frame == expected) << "position " << positions[f];
    }
}

// 36 + 468 + 72 = 576 characters, as long as the built-in message.
const std::string kLong = std::string(36, ' ') + std::string(468, 'M') + std::string(72, ' ');

// At 15 rows, 12800 = 853 * 15 + 5, so each screen column starts five rows into a strip column and
// ends in the next. At 700 rows the band rests at 320 - 350 = -30, above the buffer. Space (32) to
// Z (90) are 59 codes, the size of the glyph table, and the skipped-codes message has neighbours
// from both sides of that range.
INSTANTIATE_TEST_SUITE_P(
    Fonts, WholeFrame,
    testing::Values(FrameCase{"h20_576_characters", 20, 944, kLong},
                    FrameCase{"h16_576_characters", 16, 944, kLong},
                    FrameCase{"h15_columns_straddle", 15, 944, kLong},
                    FrameCase{"h40_limited", 40, 944, kLong},
                    FrameCase{"font_wider_than_glyph_set", 20, 1000, kLong},
                    FrameCase{"short_message_reads_past_strip", 20, 944, "HI THERE"},
                    FrameCase{"empty_message", 20, 944, ""},
                    FrameCase{"codes_outside_font_skipped", 20, 944,
                              std::string("A\x01[`\x7F\xC3\xA9Z \x1F") + std::string(600, 'Q')},
                    FrameCase{"band_above_buffer_start", 700, 944, "AB"},
                    FrameCase{"band_beyond_buffer_end", 5200, 944, "A"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Fonts that cannot be used ----------------------------------------------------------------

struct UnusableCase {
    const char* name;
    int width, height;
    bool has_pixels;
};

class UnusableFont : public Scroller, public testing::WithParamInterface<UnusableCase> {};

TEST_P(UnusableFont, DrawsNothingAndReadsNothing) {
    const UnusableCase& c = GetParam();
    // One byte of font data at most: any read of the claimed size is caught by the sanitizers.
    std::vector<uint8_t> byte(1, 255);
    // The globals are set directly, bypassing load(), so the claimed size can disagree with the
    // memory behind it.
    font = c.has_pixels ? byte.data() : nullptr;
    font_width = c.width;
    font_height = c.height;
    scroller_build_strip(kLong.c_str());
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(text_size, 0);
    draw(3, 0);
    // The scroll position advances even when there is nothing to draw.
    EXPECT_EQ(scrlval, 3.0);
    EXPECT_TRUE(untouched());
}

// 943 is one column short of the 59 * 16 needed. The two negative sizes multiply to a positive
// 18880, so testing the product alone would miss them. For kLong, 9856 strip columns of 4000000
// rows come to about 39 billion bytes.
INSTANTIATE_TEST_SUITE_P(Fonts, UnusableFont,
                         testing::Values(UnusableCase{"missing", 0, 0, false},
                                         UnusableCase{"narrower_than_glyph_set", 943, 1, true},
                                         UnusableCase{"no_rows", 944, 0, true},
                                         UnusableCase{"negative_size", -944, -20, true},
                                         UnusableCase{"strip_beyond_2_gib", 944, 4000000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Scroller, HugeBandHeightStaysInsideBufferWithoutOverflow) {
    // A strip far shorter than the height claims: every read lies past its end and draws as
    // background, and no position product overflows.
    std::vector<uint8_t> small(64, 200);
    text = small.data();
    text_size = static_cast<int64_t>(small.size());
    // Byte positions reach about 643 * 2^31, or 1.4e12, which needs 64-bit arithmetic. The band
    // starts more than a billion rows above the buffer and ends as far below it.
    font_height = 2147483647;
    draw(3, 0);
    // The vector owns this memory and dies with the test body, so the globals must let go of it
    // before TearDown runs.
    text = nullptr;
    text_size = 0;
    // Columns from 347 on have reached the limit; the band covers every buffer row.
    for (int x = 0; x < 640; x++) {
        const std::vector<int> rows = rows_written(x);
        ASSERT_EQ(rows.size(), x < 347 ? 0u : static_cast<size_t>(GFX_BUFFER_PIXELS / 640)) << x;
        if (!rows.empty()) {
            // Index x alone is row 0 of that column.
            EXPECT_EQ(frame[x], 0u);
        }
    }
}

// ---- Loading the font sheet from disk ---------------------------------------------------------

class FontFile : public Scroller {
  protected:
    std::filesystem::path dir = make_temp_dir("scroller");
    // Recorded while the fixture is constructed, before SetUp changes the directory.
    std::filesystem::path previous = std::filesystem::current_path();
    // scroller_init finds the sheet by a path relative to the current directory, so the test moves
    // into its own temporary one.
    void SetUp() override { std::filesystem::current_path(dir); }
    void TearDown() override {
        // The process leaves the directory before deleting it; otherwise later tests would run
        // from a directory that no longer exists, or the removal would fail on some platforms.
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
        // Here font holds what scroller_init loaded. In UnusableFont it points into a local
        // vector, so this release belongs in this fixture and not in the base TearDown.
        gfx_free_samples(font);
        Scroller::TearDown();
    }
};

TEST_F(FontFile, LoadsGreySheetAndRendersMessage) {
    const FontSheet sheet20 = make_font(20, glyph_pattern);
    ASSERT_TRUE(write_font_png(sheet20, dir / "assets" / "coolepicfont.png"));
    scroller_init();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font_width, 944);
    EXPECT_EQ(font_height, 20);
    EXPECT_EQ(std::memcmp(font, sheet20.bytes.data(), sheet20.bytes.size()), 0);
    ASSERT_EQ(std::strlen(message), 576u);
    // 576 characters of 16 columns make 9216, and 640 further columns bring the strip to 9856, at
    // 20 bytes each.
    EXPECT_EQ(text_size, 20 * 9856);
    const std::vector<uint8_t> strip = reference_strip(sheet20, message);
    EXPECT_TRUE(std::equal(strip.begin(), strip.end(), text));
}

// The font sheet keeps to the engine's picture limits like every other picture: a 23-byte
// TGA declaring 23170 x 23170 pixels (2.1 GB of grey) and a FIFO are refused at once, silently.
TEST_F(FontFile, SheetsOverThePictureLimitsOrNotFilesAreRefused) {
    std::filesystem::create_directories(dir / "assets");
    const std::string path = (dir / "assets" / "coolepicfont.png").string();
    // The explicit lengths keep the zero bytes, which would otherwise end the string literal. The
    // pieces add up to 3 + 9 + 6 + 5 = 23 bytes.
    const std::string huge_tga = std::string("\0\0\x02", 3) + std::string(9, '\0') +
                                 "\x82\x5A\x82\x5A\x20\x28" + std::string(5, '\x7F');
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(path, std::ios::binary) << huge_tga;
    for (const char* what : {"huge_tga", "fifo"}) {
        if (std::string(what) == "fifo") {
            // Both rounds use the same path, so the regular file has to go before a FIFO can take
            // its name.
            std::filesystem::remove(path);
            ASSERT_TRUE(make_fifo(path));
        }
        testing::internal::CaptureStdout();
        // Opening a FIFO for reading normally waits for a writer, so a loader that simply opened
        // the path could hang the test.
        EXPECT_TRUE(returns_without_blocking(path, [] { scroller_init(); })) << what;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << what;
        EXPECT_EQ(font, nullptr) << what;
        EXPECT_EQ(font_width, 0) << what;
        EXPECT_EQ(font_height, 0) << what;
        EXPECT_EQ(text, nullptr) << what;
    }
}

TEST_F(FontFile, MissingSheetIsSilentAndDrawsNothing) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    scroller_init();
    // Drawing happens while output is still captured, so the silence checked below covers the
    // frame as well as the load.
    draw(3, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(font_width, 0);
    EXPECT_EQ(font_height, 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_TRUE(untouched());
}
}  // namespace
