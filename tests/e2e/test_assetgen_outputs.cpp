// assetgen where its outputs cannot be written as usual: a FIFO or a directory in the way of a
// file, and a disk that fills up (a file size limit). Whatever happens, every file under its
// final name is complete and no temporary file is left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "child_process.h"

namespace {

namespace fs = std::filesystem;

struct OutputCase {
    const char* name;
    std::function<void(const std::string& dir)> prepare;
    rlim_t file_size_limit;  // RLIM_INFINITY: none
    int status;
    const char* missing;  // a file that must not exist afterwards, or null
};

void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.name;
}

class AssetgenOutputs : public testing::TestWithParam<OutputCase> {};

TEST_P(AssetgenOutputs, LeavesOnlyCompleteFiles) {
    const OutputCase& c = GetParam();
    const std::string dir = make_temp_dir();
    c.prepare(dir);
    // The limit and the ignored SIGXFSZ (a write past the limit then fails with EFBIG, as on a
    // full disk) pass to the child.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = c.file_size_limit;
    setrlimit(RLIMIT_FSIZE, &limited);
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    const child_result r = run_child({ASSETGEN_BINARY, dir}, {}, dir, 60000);
    signal(SIGXFSZ, previous);
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status != 0) {
        EXPECT_EQ(r.err, "assetgen: could not write the assets into " + dir + "/\n");
    }
    if (c.missing) {
        EXPECT_FALSE(fs::exists(fs::path(dir) / c.missing));
    }
    int complete = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        EXPECT_NE(name[0], '.') << "temporary file left: " << name;
        if (!e.is_regular_file()) continue;
        EXPECT_EQ(read_file(e.path().string()), read_file(ASSET_DIR "/" + name)) << name;
        complete++;
    }
    EXPECT_GT(complete, 0);
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, AssetgenOutputs,
    testing::Values(
        // Opening the FIFO to write would wait for a reader; it is replaced instead.
        OutputCase{"fifo_at_crt_obj",
                   [](const std::string& dir) { mkfifo((dir + "/crt.obj").c_str(), 0600); },
                   RLIM_INFINITY, 0, nullptr},
        OutputCase{"directory_at_crt_obj",
                   [](const std::string& dir) { fs::create_directories(dir + "/crt.obj/x"); },
                   RLIM_INFINITY, 1, nullptr},
        // The music (10.8 MB) does not fit; everything before it does.
        OutputCase{"disk_full_at_the_music", [](const std::string&) {}, 3 << 20, 1,
                   "marzipan.wav"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
