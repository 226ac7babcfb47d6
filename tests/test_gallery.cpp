// The gallery example, run headless as a user would: every panel must show its feature, and the
// frame is the picture docs/gallery.png shows, bit for bit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gallery_scene.h"
#include <marzipan/gfx.h>

namespace {

struct Pixel {
    int r, g, b;
};

// What a panel's feature looks like, pixel by pixel, and how many such pixels it must have.
struct PanelCase {
    const char* name;
    int panel;
    bool (*looks_right)(Pixel);
    int at_least;
};

bool lantern(Pixel p) {
    return p.r >= 200 && p.g >= 80 && p.g <= 220 && p.b < 160;
}
bool saturated(Pixel p) {
    return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 150;
}
bool bright(Pixel p) {
    return std::max({p.r, p.g, p.b}) > 150;
}
bool pink(Pixel p) {
    return p.r > 120 && p.r > p.g + 30;
}
bool pistachio(Pixel p) {
    return p.g > 150 && p.g > p.r && p.g > p.b;
}
bool white(Pixel p) {
    return p.r > 180 && p.g > 180 && p.b > 180;
}

const PanelCase kPanels[] = {
    {"rotated_image", GALLERY_ROTATE, lantern, 3000},
    {"video", GALLERY_VIDEO, saturated, 10000},
    {"shapes", GALLERY_SHAPES, bright, 1500},
    {"image", GALLERY_IMAGE, lantern, 3000},
    {"flat_mesh", GALLERY_FLAT, pink, 3000},
    {"point_mesh", GALLERY_POINTS, pistachio, 1000},
    {"starfield", GALLERY_STARS, white, 40},
};

class GalleryPanel : public testing::TestWithParam<PanelCase> {
  protected:
    static void SetUpTestSuite() {
        path_ = testing::TempDir() + "gallery_" + std::to_string(getpid()) + ".png";
        const std::string command = std::string(GALLERY_EXE) + " --png " + path_ + " --ticks 2500";
        ASSERT_EQ(std::system(command.c_str()), 0);
        gfx_loadimage(path_.c_str(), &image_);
    }
    static void TearDownTestSuite() { std::remove(path_.c_str()); }

    static Pixel at(int x, int y) {
        const uint8_t* p = image_.data + (y * image_.width + x) * 4;
        return {p[0], p[1], p[2]};
    }

    static inline std::string path_;
    static inline gfx_image image_{};
};

TEST_P(GalleryPanel, ShowsItsFeature) {
    ASSERT_NE(image_.data, nullptr);
    ASSERT_EQ(image_.width, GFX_WIDTH);
    ASSERT_EQ(image_.height, GFX_HEIGHT);
    const gallery_panel& panel = gallery_panels[GetParam().panel];
    int count = 0;
    // The label tag in the top-left corner is left out.
    for (int y = panel.y + 10; y < panel.y + panel.h; y++)
        for (int x = panel.x; x < panel.x + panel.w; x++) count += GetParam().looks_right(at(x, y));
    EXPECT_GE(count, GetParam().at_least);
}

INSTANTIATE_TEST_SUITE_P(Gallery, GalleryPanel, testing::ValuesIn(kPanels),
                         [](const auto& info) { return std::string(info.param.name); });

// The command the README gives makes the committed picture: every input (the clip included) is
// made the same way on every build.
TEST(GalleryPicture, EqualsTheDocumentedPictureBitForBit) {
    const std::string path =
        testing::TempDir() + "gallery_docs_" + std::to_string(getpid()) + ".png";
    ASSERT_EQ(std::system((std::string(GALLERY_EXE) + " --png " + path).c_str()), 0);
    gfx_image got{}, want{};
    gfx_loadimage(path.c_str(), &got);
    gfx_loadimage(GALLERY_PICTURE, &want);
    ASSERT_NE(got.data, nullptr) << path;
    ASSERT_NE(want.data, nullptr) << GALLERY_PICTURE;
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    int differing = 0;
    for (int i = 0; i < got.width * got.height; i++)
        differing += std::memcmp(got.data + 4 * i, want.data + 4 * i, 3) != 0;
    EXPECT_EQ(differing, 0) << "pixels differ from " << GALLERY_PICTURE << "; the frame is "
                            << path;
    gfx_free_image(&got);
    gfx_free_image(&want);
    if (differing == 0) std::remove(path.c_str());
}

}  // namespace
