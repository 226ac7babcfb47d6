// gfx_save_png writes the whole picture or nothing: a failed write, a device, FIFO or directory
// at the path, a directory where nothing can be created; no partial file under the final name
// and no temporary file left beside it.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <marzipan/gfx.h>

namespace {

// A frame whose PNG is large (noise does not compress).
std::vector<uint32_t> noisy_frame() {
    std::vector<uint32_t> px(GFX_FRAME_PIXELS);
    uint32_t x = 12345;
    for (uint32_t& p : px) p = (x = x * 1664525u + 1013904223u);
    return px;
}

// A fresh, empty directory, removed with what is in it.
struct TempDir {
    std::string path;
    TempDir() {
        char name[] = "/tmp/marzipan_save_png_XXXXXX";
        path = mkdtemp(name);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    // The names in the directory.
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    out.push_back(e->d_name);
            closedir(d);
        }
        return out;
    }
};

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// File writes beyond `bytes` fail (EFBIG) while it lives: a disk that fills up part-way.
struct FileSizeLimit {
    rlimit saved{};
    void (*old_handler)(int);
    explicit FileSizeLimit(rlim_t bytes) {
        old_handler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, old_handler);
    }
};

struct Failure {
    const char* name;
    // Makes what is at (or around) the path and saves; returns the path.
    std::function<std::string(TempDir&, const uint32_t*, bool*)> save;
    // Whatever was at the path before is still there, as it was.
    std::function<void(const std::string&)> check_path;
};

void PrintTo(const Failure& f, std::ostream* os) {
    *os << f.name;
}

void is_missing(const std::string& path) {
    struct stat st;
    EXPECT_NE(stat(path.c_str(), &st), 0) << path << " exists";
}

const Failure kFailures[] = {
    {"write_fails_part_way",
     [](TempDir& dir, const uint32_t* frame, bool* saved) {
         FileSizeLimit limit(4096);
         *saved = gfx_save_png((dir / "frame.png").c_str(), frame);
         return dir / "frame.png";
     },
     is_missing},
    {"old_file_kept_when_the_write_fails",
     [](TempDir& dir, const uint32_t* frame, bool* saved) {
         std::ofstream(dir / "frame.png") << "the old picture";
         FileSizeLimit limit(4096);
         *saved = gfx_save_png((dir / "frame.png").c_str(), frame);
         return dir / "frame.png";
     },
     [](const std::string& path) { EXPECT_EQ(read_file(path), "the old picture"); }},
    {"full_device_at_the_path",
     [](TempDir& dir, const uint32_t* frame, bool* saved) {
         const std::string path = dir / "full";
         // The node of /dev/full: every write fails with ENOSPC.
         if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) return std::string();
         *saved = gfx_save_png(path.c_str(), frame);
         return path;
     },
     [](const std::string& path) {
         struct stat st;
         ASSERT_EQ(stat(path.c_str(), &st), 0);
         EXPECT_TRUE(S_ISCHR(st.st_mode));
     }},
    {"fifo_at_the_path",
     [](TempDir& dir, const uint32_t* frame, bool* saved) {
         const std::string path = dir / "pipe.png";
         EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
         *saved = gfx_save_png(path.c_str(), frame);  // no reader: opening it would block
         return path;
     },
     [](const std::string& path) {
         struct stat st;
         ASSERT_EQ(stat(path.c_str(), &st), 0);
         EXPECT_TRUE(S_ISFIFO(st.st_mode));
     }},
    {"directory_at_the_path",
     [](TempDir& dir, const uint32_t* frame, bool* saved) {
         const std::string path = dir / "frame.png";
         EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
         *saved = gfx_save_png(path.c_str(), frame);
         return path;
     },
     [](const std::string& path) {
         struct stat st;
         ASSERT_EQ(stat(path.c_str(), &st), 0);
         EXPECT_TRUE(S_ISDIR(st.st_mode));
     }},
    {"read_only_directory",
     [](TempDir& dir, const uint32_t* frame, bool* saved) {
         const std::string sub = dir / "read_only";
         EXPECT_EQ(mkdir(sub.c_str(), 0500), 0);
         // The superuser may write into any directory of a disk; no file is ever created
         // in procfs's top directory.
         const std::string path = geteuid() == 0 ? "/proc/marzipan_frame.png" : sub + "/f.png";
         *saved = gfx_save_png(path.c_str(), frame);
         return path;
     },
     is_missing},
};

class SavePngFailure : public testing::TestWithParam<Failure> {};

TEST_P(SavePngFailure, ReturnsFalseAndLeavesNothingBehind) {
    const Failure& f = GetParam();
    const std::vector<uint32_t> frame = noisy_frame();
    TempDir dir;
    bool saved = true;
    const std::string path = f.save(dir, frame.data(), &saved);
    if (path.empty()) GTEST_SKIP() << "no device node can be made here";
    EXPECT_FALSE(saved) << path;
    f.check_path(path);
    // Only what the case made is in the directory: no temporary file is left.
    for (const std::string& name : dir.entries())
        EXPECT_TRUE(name == "frame.png" || name == "full" || name == "pipe.png" ||
                    name == "read_only")
            << "left behind: " << name;
}

INSTANTIATE_TEST_SUITE_P(SavePng, SavePngFailure, testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// A save over an old file replaces it whole, and leaves only the file itself.
TEST(SavePng, ReplacesAnOldFileWhole) {
    const std::vector<uint32_t> frame = noisy_frame();
    TempDir dir;
    const std::string path = dir / "frame.png";
    std::ofstream(path) << "the old picture";
    ASSERT_TRUE(gfx_save_png(path.c_str(), frame.data()));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"frame.png"});
    int w = 0, h = 0, channels = 0;
    uint8_t* rgb = stbi_load(path.c_str(), &w, &h, &channels, 3);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(w, GFX_WIDTH);
    EXPECT_EQ(h, GFX_HEIGHT);
    int wrong = 0;
    for (int i = 0; i < GFX_FRAME_PIXELS; i++)
        wrong += rgb[3 * i] != uint8_t(frame[i] >> 24) || rgb[3 * i + 2] != uint8_t(frame[i] >> 8);
    EXPECT_EQ(wrong, 0);
    stbi_image_free(rgb);
    // Again: the second picture replaces the first.
    ASSERT_TRUE(gfx_save_png(path.c_str(), frame.data()));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"frame.png"});
}

}  // namespace
