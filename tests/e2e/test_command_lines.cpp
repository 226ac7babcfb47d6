// Every program's command line, run as a user would: --help and -h print usage on standard
// output with status 0; a bad command line gets one line on standard error naming what is
// wrong and status 2, before any work (no window, no sound, no file).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"

namespace {
namespace fs = std::filesystem;

// Pairs the path that gets run with the name expected in its output: the name has to match what
// the binary itself prints after "usage: " and at the start of each error line.
struct program {
    const char* name;
    const char* binary;
};
const program kDemo = {"demo", DEMO_BINARY};
const program kGallery = {"gallery", GALLERY_BINARY};
const program kAssetgen = {"assetgen", ASSETGEN_BINARY};

// Runs `p` in a fresh empty directory with no display and SDL's disk audio driver writing into
// that directory: a program that went on to open a window would fail with status 255, one that
// opened audio or wrote anything would leave a file.
struct run_result {
    child_result r;
    std::vector<std::string> left_behind;
};
// Works on a directory of its own, so whatever is listed afterwards came from this run. The checks
// are left to the callers, which compare left_behind with an empty list.
run_result run_in_empty_dir(const program& p, const std::vector<std::string>& args) {
    const std::string dir = make_temp_dir();
    // The binary goes first as argv[0]; `args` holds only what a user would type after the
    // program's name.
    std::vector<std::string> argv = {p.binary};
    argv.insert(argv.end(), args.begin(), args.end());
    // Entries without "=" are variables the child must not have, so a display of the machine
    // running the tests cannot leak in. The LSAN_OPTIONS entry keeps known leaks from adding to
    // standard error or changing the status in a LeakSanitizer build.
    const std::vector<std::string> env = {
        "DISPLAY",
        "WAYLAND_DISPLAY",
        "SDL_VIDEODRIVER",
        "SDL_AUDIODRIVER=disk",
        "SDL_DISKAUDIOFILE=" + dir + "/audio.raw",
        std::string("LSAN_OPTIONS=suppressions=") + LSAN_SUPPRESSIONS};
    // The child runs with `dir` as its working directory, so a relative name such as g.png would
    // land there and be noticed.
    run_result out{run_child(argv, env, dir, 60000), {}};
    // Must come after the child has ended and before the directory is removed. Only the top level
    // is listed: a subdirectory counts as one entry, which is enough to fail the test.
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        out.left_behind.push_back(e.path().filename());
    fs::remove_all(dir);
    return out;
}

struct HelpCase {
    program p;
    const char* flag;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HelpCase; without it a failure would show the struct as raw bytes.
void PrintTo(const HelpCase& c, std::ostream* os) {
    *os << c.p.name << " " << c.flag;
}

class Help : public testing::TestWithParam<HelpCase> {};

TEST_P(Help, PrintsUsageOnStandardOutputAndDoesNothingElse) {
    const run_result run = run_in_empty_dir(GetParam().p, {GetParam().flag});
    EXPECT_EQ(run.r.status, 0);
    // rfind with position 0 can match only at the very start: it gives 0 when the output begins
    // with the prefix and npos otherwise.
    EXPECT_EQ(run.r.out.rfind(std::string("usage: ") + GetParam().p.name, 0), 0u) << run.r.out;
    EXPECT_EQ(run.r.err, "");
    EXPECT_EQ(run.left_behind, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Programs, Help,
                         testing::Values(HelpCase{kDemo, "--help"}, HelpCase{kDemo, "-h"},
                                         HelpCase{kGallery, "--help"}, HelpCase{kGallery, "-h"},
                                         HelpCase{kAssetgen, "--help"}, HelpCase{kAssetgen, "-h"}),
                         [](const auto& info) {
                             // Test names allow only letters, digits and underscores, so the flag
                             // cannot be used as it is. Its second character tells the forms
                             // apart: "--help" gives demo_long, "-h" gives demo_short.
                             return std::string(info.param.p.name) +
                                    (info.param.flag[1] == '-' ? "_long" : "_short");
                         });

struct BadCase {
    const char* name;
    program p;
    // Without the program itself; an empty list runs it with no arguments at all.
    std::vector<std::string> args;
    const char* reason;  // must appear in the one line
};
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadCommandLine : public testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLine, OneLineNamingItAndStatus2BeforeAnyWork) {
    const BadCase& c = GetParam();
    const run_result run = run_in_empty_dir(c.p, c.args);
    EXPECT_EQ(run.r.status, 2) << run.r.out << run.r.err;
    EXPECT_EQ(run.r.out, "");
    // This also rules out empty output, which the newline check below would let through: find
    // gives npos, and size() - 1 wraps round to the same value.
    EXPECT_EQ(run.r.err.rfind(std::string(c.p.name) + ": ", 0), 0u) << run.r.err;
    EXPECT_NE(run.r.err.find(c.reason), std::string::npos) << run.r.err;
    // The first newline must be the last character: "demo: x\n" has 8 characters and its newline
    // at index 7. An earlier newline means a second line, a missing one an unfinished line.
    EXPECT_EQ(run.r.err.find('\n'), run.r.err.size() - 1) << "not one line: " << run.r.err;
    EXPECT_EQ(run.left_behind, std::vector<std::string>{});
}

// Names become test names, so they must be unique and alphanumeric. The cases with a bad --ticks
// value also pass --png, because --ticks alone is refused for another reason.
const BadCase kBadCases[] = {
    {"DemoUnknown", kDemo, {"--fullscreen", "--bogus"}, "unknown option '--bogus'"},
    {"DemoPositional", kDemo, {"assets"}, "unexpected argument 'assets'"},
    {"DemoFpsWord", kDemo, {"--fps", "abc"}, "--fps: 'abc'"},
    {"DemoFpsTrailing", kDemo, {"--fps", "12x"}, "--fps: '12x'"},
    {"DemoFpsZero", kDemo, {"--fps", "0"}, "--fps: '0'"},
    {"DemoFpsMissing", kDemo, {"--fps"}, "--fps needs a value"},
    {"DemoScaleFour", kDemo, {"--windowed-scale", "4"}, "--windowed-scale: '4'"},
    {"DemoScaleNegative", kDemo, {"--windowed-scale", "-1"}, "--windowed-scale: '-1'"},
    {"DemoFpsAndVsync", kDemo, {"--fps", "60", "--vsync"}, "--fps and --vsync"},
    {"GalleryUnknown", kGallery, {"--bogus"}, "unknown option '--bogus'"},
    {"GalleryPositional", kGallery, {"out.png"}, "unexpected argument 'out.png'"},
    {"GalleryTicksNegative", kGallery, {"--png", "g.png", "--ticks", "-1"}, "--ticks: '-1'"},
    {"GalleryTicksHuge",
     kGallery,
     {"--png", "g.png", "--ticks", "99999999999"},
     "--ticks: '99999999999'"},
    {"GalleryTicksAboveBound",
     kGallery,
     {"--png", "g.png", "--ticks", "60001"},
     "--ticks: '60001'"},
    {"GalleryTicksWord", kGallery, {"--png", "g.png", "--ticks", "abc"}, "--ticks: 'abc'"},
    {"GalleryTicksTrailing", kGallery, {"--png", "g.png", "--ticks", "12x"}, "--ticks: '12x'"},
    {"GalleryTicksWithoutPng", kGallery, {"--ticks", "100"}, "--ticks needs --png"},
    {"GalleryPngMissing", kGallery, {"--png"}, "--png needs a value"},
    {"GalleryPngEmpty", kGallery, {"--png", ""}, "--png: empty file name"},
    {"GalleryAssetsMissing",
     kGallery,
     {"--assets", "/nonexistent", "--png", "g.png"},
     "--assets: '/nonexistent' is not a directory"},
    {"GalleryAssetsAFile", kGallery, {"--assets", GALLERY_BINARY}, "is not a directory"},
    {"AssetgenUnknown", kAssetgen, {"--bogus"}, "unknown option '--bogus'"},
    {"AssetgenDashDirectory", kAssetgen, {"-out"}, "unknown option '-out'"},
    {"AssetgenEmptyDirectory", kAssetgen, {""}, "OUTPUT_DIR is empty"},
    {"AssetgenNoDirectory", kAssetgen, {}, "no OUTPUT_DIR given"},
    {"AssetgenTwoDirectories", kAssetgen, {"a", "b"}, "unexpected argument 'b'"},
};

INSTANTIATE_TEST_SUITE_P(Table, BadCommandLine, testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An assets directory that exists but lacks the gallery's inputs: the frame is still written,
// with one line on standard error for each missing file.
TEST(GalleryInputs, EachMissingFileGetsOneLineAndTheFrameIsStillWritten) {
    // One directory serves as assets, working directory and place for the frame, so a single
    // remove_all clears up everything.
    const std::string assets = make_temp_dir();
    const std::string png = assets + "/frame.png";
    const child_result r =
        run_child({GALLERY_BINARY, "--assets", assets, "--png", png, "--ticks", "100"},
                  {std::string("LSAN_OPTIONS=suppressions=") + LSAN_SUPPRESSIONS}, assets, 60000);
    // Read before the removal below, which deletes the frame along with the directory.
    const bool written = fs::file_size(png) > 0;
    fs::remove_all(assets);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(written);
    // Compares the whole text, so the order of the two lines counts and any further message fails
    // the test.
    EXPECT_EQ(r.err,
              "gallery: " + assets + "/gallery_lantern.png is missing; its panel stays empty\n" +
                  "gallery: " + assets + "/gallery_clip.mpg is missing; its panel stays empty\n");
}

}  // namespace
