// The hello_bands example run as a user would: two bands, the same frame as one thread, and a
// PNG that shows the torus over the background.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <marzipan/gfx.h>

namespace {

TEST(HelloBands, DrawsTheSameFrameAsOneThreadAndWritesIt) {
    const std::string png = testing::TempDir() + "hello_bands_" + std::to_string(getpid()) + ".png";
    FILE* run = popen((std::string(HELLO_BANDS_EXE) + " " + png).c_str(), "r");
    ASSERT_NE(run, nullptr);
    char line[128] = {};
    const bool got_line = std::fgets(line, sizeof line, run) != nullptr;
    ASSERT_EQ(pclose(run), 0);
    ASSERT_TRUE(got_line);
    EXPECT_STREQ(line, "2 bands: identical to one thread\n");

    gfx_image image{};
    gfx_loadimage(png.c_str(), &image);
    std::remove(png.c_str());
    ASSERT_NE(image.data, nullptr);
    ASSERT_EQ(image.width, GFX_WIDTH);
    ASSERT_EQ(image.height, GFX_HEIGHT);
    int torus = 0;  // lit orange: red over green over blue
    for (int i = 0; i < GFX_FRAME_PIXELS; i++) {
        const uint8_t* p = image.data + 4 * i;
        torus += p[0] > 100 && p[0] > p[1] && p[1] > p[2] + 20;
    }
    EXPECT_GT(torus, 8000);
    gfx_free_image(&image);
}

}  // namespace
