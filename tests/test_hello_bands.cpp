// The hello_bands example run as a user would: two bands, the same frame as one thread, and a
// PNG that shows the torus over the background.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

// --help and -h print the usage and write nothing (no PNG named --help); a stray option or a
// second file is a one-line usage error with status 2.
TEST(HelloBands, CommandLineIsReadLikeEveryProgram) {
    const std::string dir = testing::TempDir() + "hello_bands_cli_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
    struct run_case {
        const char* args;
        int status;
        const char* out_starts;  // start of standard output
    };
    for (const run_case& c :
         {run_case{"--help", 0, "usage: hello_bands"}, run_case{"-h", 0, "usage: hello_bands"},
          run_case{"--bogus", 2, ""}, run_case{"a.png b.png", 2, ""}}) {
        const std::string command =
            "cd " + dir + " && " + HELLO_BANDS_EXE + " " + c.args + " 2>" + dir + "/err.txt";
        FILE* run = popen(command.c_str(), "r");
        ASSERT_NE(run, nullptr);
        std::string out;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, run)) out += buffer;
        const int raw = pclose(run);
        EXPECT_EQ(WEXITSTATUS(raw), c.status) << c.args;
        EXPECT_EQ(out.rfind(c.out_starts, 0), 0u) << c.args << ": " << out;
        FILE* err = std::fopen((dir + "/err.txt").c_str(), "r");
        ASSERT_NE(err, nullptr);
        std::string err_text;
        while (std::fgets(buffer, sizeof buffer, err)) err_text += buffer;
        std::fclose(err);
        if (c.status == 2)
            EXPECT_EQ(err_text.rfind("hello_bands: ", 0), 0u) << err_text;
        else
            EXPECT_EQ(err_text, "");
        std::remove((dir + "/err.txt").c_str());
        // Nothing written: the directory holds nothing now.
        EXPECT_EQ(std::system(("test -z \"$(ls -A " + dir + ")\"").c_str()), 0) << c.args;
    }
    std::system(("rm -rf " + dir).c_str());
}

}  // namespace
