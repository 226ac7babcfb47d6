// The leak suppressions of the sanitizer runs hide assimp's own leaks, named by function, and
// never a leak of ours: the probe leaks both ways under the suppressions and options the runs
// use.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "child_process.h"

namespace {

// As fuzz_mesh runs: assimp is built without frame pointers, so its frames are named only when
// allocations are unwound in full.
const std::string kAsanOptions = "ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0";
const std::string kSuppressions = std::string("LSAN_OPTIONS=suppressions=") + LSAN_SUPPRESSIONS;
// The AMF importer leaks about 1 KB of this file.
constexpr const char* kLeakingModel = "/usr/share/assimp/models/AMF/test8.amf";

child_result probe(const std::string& mode, const std::string& file, bool suppressed) {
    std::vector<std::string> env = {kAsanOptions};
    env.push_back(suppressed ? kSuppressions : "LSAN_OPTIONS");
    return run_child({LEAK_PROBE, mode, file}, env, ".", 60000);
}

bool reports_leak(const child_result& r) {
    return r.err.find("ERROR: LeakSanitizer: detected memory leaks") != std::string::npos;
}

TEST(LeakSuppressions, HideAssimpsOwnLeaksAndNeverOurs) {
#ifndef SANITIZED_TESTS
    GTEST_SKIP() << "leaks are checked in the sanitizer build";
#endif
    if (!std::filesystem::exists(kLeakingModel))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    // The importer's leak is real: without the suppressions it is reported, from ReadFile.
    const child_result bare = probe("assimp", kLeakingModel, false);
    EXPECT_NE(bare.status, 0);
    EXPECT_TRUE(reports_leak(bare)) << bare.err;
    EXPECT_NE(bare.err.find("Assimp::BaseImporter::ReadFile"), std::string::npos);
    // With them it is hidden.
    const child_result hidden = probe("assimp", kLeakingModel, true);
    EXPECT_EQ(hidden.status, 0) << hidden.err;
    EXPECT_FALSE(reports_leak(hidden)) << hidden.err;
    // Mesh arrays the caller never frees, read from a model assimp imported: reported.
    const std::string model = std::string(BUILD_DIR) + "/assets/crt.obj";
    const child_result ours = probe("ours", model, true);
    EXPECT_NE(ours.status, 0);
    EXPECT_TRUE(reports_leak(ours)) << ours.err;
    EXPECT_NE(ours.err.find("gfx3d_read_mesh"), std::string::npos) << ours.err;
}

}  // namespace
