// The page's scale rule: whole multiples of device pixels where the picture keeps at least its
// size in CSS pixels, the fraction that fits below that.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "page_scale.h"

namespace {
struct scale_case {
    const char* name;
    double width, height, ratio;  // the viewport in CSS pixels, device pixels per CSS pixel
    double scale;                 // device pixels per picture pixel
};

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

const scale_case cases[] = {
    {"full_hd", 1920, 1080, 1, 3},
    {"between_multiples", 1400, 800, 1, 2},
    {"just_one", 640, 360, 1, 1},
    {"one_and_a_bit", 1000, 700, 1, 1},
    {"small_window", 480, 320, 1, 0.75},            // width decides: 480 / 640
    {"embedded_frame", 560, 315, 1, 0.875},         // both sides at 7/8
    {"tall_narrow", 300, 1000, 1, 300.0 / 640},     // width decides
    {"wide_low", 2000, 180, 1, 0.5},                // height decides
    {"phone_portrait", 390, 844, 3, 1170.0 / 640},  // 1.83 device pixels: the whole width
    {"phone_landscape", 844, 390, 3, 3},            // 1x in CSS pixels, sharp
    {"retina_laptop", 1440, 900, 2, 4},
    {"fractional_ratio_fills", 1536, 864, 1.25, 3},       // 3 device pixels = 1536 CSS pixels
    {"fractional_ratio_small", 700, 400, 1.5, 1.640625},  // 1 < 1.5: the fraction instead
    {"zero_viewport", 0, 360, 1, 1},
    {"negative_viewport", -640, 360, 1, 1},
    {"nan_viewport", nan, 360, 1, 1},
    {"infinite_viewport", inf, inf, 1, 1},
    {"nan_ratio", 1920, 1080, nan, 3},
    {"zero_ratio", 1920, 1080, 0, 3},
};

class PageScale : public testing::TestWithParam<scale_case> {};

TEST_P(PageScale, Scale) {
    const scale_case& c = GetParam();
    const double scale = page_scale(c.width, c.height, c.ratio);
    EXPECT_DOUBLE_EQ(scale, c.scale);
    // Whatever the rule picks fits the viewport (for the viewports that have a size).
    const double ratio = c.ratio > 0 ? c.ratio : 1;
    if (c.width > 0 && c.height > 0 && std::isfinite(c.width) && std::isfinite(c.height) &&
        std::isfinite(ratio)) {
        EXPECT_LE(GFX_WIDTH * scale / ratio, c.width + 1e-9);
        EXPECT_LE(GFX_HEIGHT * scale / ratio, c.height + 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Viewports, PageScale, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<scale_case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
