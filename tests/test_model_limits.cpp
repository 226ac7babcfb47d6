// What a model file may cost: the importers the loaders use, files that are not regular, and
// every model of Debian's assimp-testmodels package where it is installed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fifo.h"
#include "support/peak_memory.h"
#include "support/temp_dir.h"
#include <marzipan/gfx3d.h>

namespace {

namespace fs = std::filesystem;

// The loader's outcome for one file, measured in a child process: meshes read (-1 when the
// child failed), the growth of its peak memory and the time it took.
struct Outcome {
    int meshes = -1;
    long growth_mb = -1;
    double seconds = 0;
    std::string output;
};

Outcome load_in_child(const std::string& path) {
    Outcome o;
    TempDir scratch;
    const std::string result = scratch.file("meshes");
    std::fflush(stdout);  // or the child would write the parent's pending output again
    const auto start = std::chrono::steady_clock::now();
    o.growth_mb = peak_growth_mb([&] {
        // The child's own output goes to a file the parent reads back.
        if (!std::freopen(scratch.file("stdout").c_str(), "w", stdout)) return;
        static gfx3d_mesh meshes[64];
        const int n = gfx3d_load_meshes(path.c_str(), meshes, 64);
        std::fflush(stdout);
        if (std::FILE* f = std::fopen(result.c_str(), "w")) {
            std::fprintf(f, "%d", n);
            std::fclose(f);
        }
    });
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (std::FILE* f = std::fopen(result.c_str(), "r")) {
        if (std::fscanf(f, "%d", &o.meshes) != 1) o.meshes = -1;
        std::fclose(f);
    }
    if (std::FILE* f = std::fopen(scratch.file("stdout").c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, f)) o.output += line;
        std::fclose(f);
    }
    return o;
}

// An OFF header declaring 100 million vertices and faces, then one of each: 309 bytes with its
// padding, like assimp's own OutOfMemory.off.
std::string off_declaring_millions() {
    std::string s = "OFF\n100000000 100000000 0\n0 0 0\n3 0 0 0\n";
    s += std::string(309 - s.size() - 1, ' ') + "\n";
    return s;
}

constexpr const char* kTriangleObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
constexpr const char* kTrianglePly =
    "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
    "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
    "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";

struct FormatCase {
    const char* name;
    const char* formats;  // null: the default
    std::string file_name, bytes;
    int meshes;
    bool refused;  // with the one line
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class ModelFormats : public testing::TestWithParam<FormatCase> {
  protected:
    void TearDown() override { gfx3d_set_model_formats(nullptr); }
};

// Only the listed importers read a file, whatever its name; a refused file costs nothing and
// prints the one line.
TEST_P(ModelFormats, OnlyTheListedImportersRead) {
    const FormatCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.write(c.file_name, c.bytes);
    gfx3d_set_model_formats(c.formats);
    const Outcome o = load_in_child(path);
    EXPECT_EQ(o.meshes, c.meshes);
    EXPECT_LE(o.growth_mb, 32);
    EXPECT_GE(o.growth_mb, 0);
    EXPECT_LT(o.seconds, 5.0);
    if (c.refused) {
        EXPECT_EQ(o.output.rfind("obj import failed: ", 0), 0u) << o.output;
        EXPECT_EQ(std::count(o.output.begin(), o.output.end(), '\n'), 1) << o.output;
    } else {
        EXPECT_EQ(o.output, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ModelFormats,
    testing::Values(
        FormatCase{"off_declaring_millions", nullptr, "huge.off", off_declaring_millions(), 0,
                   true},
        // The OBJ importer finds no geometry in it: an empty scene, no meshes.
        FormatCase{"off_declaring_millions_named_obj", nullptr, "crt.obj", off_declaring_millions(),
                   0, false},
        FormatCase{"off_with_obj_and_ply_listed", "obj ply", "huge.off", off_declaring_millions(),
                   0, true},
        FormatCase{"obj_by_default", nullptr, "triangle.obj", kTriangleObj, 1, false},
        FormatCase{"ply_by_default", nullptr, "triangle.ply", kTrianglePly, 0, true},
        FormatCase{"ply_when_listed", "obj ply", "triangle.ply", kTrianglePly, 1, false},
        FormatCase{"ply_with_every_importer", "*", "triangle.ply", kTrianglePly, 1, false},
        FormatCase{"obj_when_only_ply_listed", "ply", "triangle.obj", kTriangleObj, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// 10,000 triangles whose 30,000 corners all lie at one point, each with its own texel.
std::string corners_at_one_point() {
    std::string s = "v 0 0 0\n";
    for (int i = 0; i < 30000; i++) s += "vt " + std::to_string(i) + " 0\n";
    for (int i = 0; i < 10000; i++)
        s += "f 1/" + std::to_string(3 * i + 1) + " 1/" + std::to_string(3 * i + 2) + " 1/" +
             std::to_string(3 * i + 3) + "\n";
    return s;
}

// One face of `corners` corners round a circle.
std::string polygon(int corners) {
    std::string s, face = "f";
    for (int i = 0; i < corners; i++) {
        const double a = 6.283185307179586 * i / corners;
        s += "v " + std::to_string(std::cos(a)) + " " + std::to_string(std::sin(a)) + " 0\n";
        face += " " + std::to_string(i + 1);
    }
    return s + face + "\n";
}

// A square grid of quads, side x side, every inner corner shared by four of them.
std::string grid(int side) {
    std::string s;
    for (int y = 0; y <= side; y++)
        for (int x = 0; x <= side; x++)
            s += "v " + std::to_string(x) + " " + std::to_string(y) + " 0\n";
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            const int a = y * (side + 1) + x + 1;
            s += "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " +
                 std::to_string(a + side + 2) + " " + std::to_string(a + side + 1) + "\n";
        }
    return s;
}

struct BudgetCase {
    const char* name;
    std::string bytes;
    bool refused;
};

void PrintTo(const BudgetCase& c, std::ostream* os) {
    *os << c.name;
}

class ModelBudget : public testing::TestWithParam<BudgetCase> {};

// OBJ files of well under a megabyte that assimp's post-processing once took seconds to
// prepare (its work grows with the square of crowded vertices and of polygon corners) are
// refused at once with the one line; large ordinary meshes still load (in their own time: the
// sanitizers make assimp many times slower).
TEST_P(ModelBudget, FilesThatWouldTakeTooLongAreRefused) {
    const BudgetCase& c = GetParam();
    TempDir dir;
    const Outcome o = load_in_child(dir.write("model.obj", c.bytes));
    if (c.refused) {
        EXPECT_LT(o.seconds, 2.0);
        EXPECT_LE(o.growth_mb, 64);
        EXPECT_EQ(o.meshes, 0);
        EXPECT_EQ(o.output.rfind("obj import failed: the model would take too long", 0), 0u)
            << o.output;
    } else {
        EXPECT_EQ(o.meshes, 1);
        EXPECT_EQ(o.output, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ModelBudget,
    testing::Values(BudgetCase{"corners_at_one_point", corners_at_one_point(), true},
                    BudgetCase{"polygon_of_30000_corners", polygon(30000), true},
                    BudgetCase{"polygon_of_500_corners", polygon(500), false},
                    BudgetCase{"grid_of_40000_quads", grid(200), false}),
    [](const auto& info) { return std::string(info.param.name); });

// A FIFO, a directory or a device where a model or its material library should be is refused
// before anything blocks: the model fails with its one line, a material library is left out.
TEST(ModelFiles, WhatIsNotARegularFileIsRefusedWithoutBlocking) {
    TempDir dir;
    const std::string fifo = dir.file("crt.obj");
    ASSERT_TRUE(make_fifo(fifo));
    fs::create_directories(dir.file("directory.obj"));
    for (const std::string& path : {fifo, dir.file("directory.obj"), std::string("/dev/zero")}) {
        gfx3d_mesh mesh{};
        testing::internal::CaptureStdout();
        EXPECT_TRUE(returns_without_blocking(fifo, [&] {
            gfx3d_load_model(path.c_str(), nullptr, &mesh);
        })) << path;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind("obj import failed: ", 0), 0u) << path << ": " << out;
        EXPECT_EQ(mesh.vertex_count, 0u) << path;
    }

    const std::string library = dir.file("fifo.mtl");
    ASSERT_TRUE(make_fifo(library));
    const std::string model =
        dir.write("named.obj", "mtllib fifo.mtl\n" + std::string(kTriangleObj));
    gfx3d_mesh mesh{};
    EXPECT_TRUE(returns_without_blocking(library,
                                         [&] { gfx3d_load_model(model.c_str(), nullptr, &mesh); }));
    EXPECT_EQ(mesh.face_count, 1u);
    gfx3d_free_mesh(&mesh);
}

constexpr const char* kTestModels = "/usr/share/assimp/models";

// Every file of Debian's assimp-testmodels through gfx3d_load_meshes with the default formats:
// none crashes or aborts, and none costs more than a budget that grows with its size. What is
// read and what refused is printed for the record.
TEST(TestModels, EveryFileKeepsWithinItsBudget) {
    if (!fs::is_directory(kTestModels)) GTEST_SKIP() << "assimp-testmodels is not installed";
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(kTestModels))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    int read = 0, empty = 0, refused = 0;
    double slowest = 0;
    long largest = 0;
    for (const fs::path& file : files) {
        const Outcome o = load_in_child(file.string());
        const double mb = double(fs::file_size(file)) / (1 << 20);
        SCOPED_TRACE(file.string());
        ASSERT_GE(o.meshes, 0) << "the load did not finish";
        EXPECT_LE(o.growth_mb, 64 + 64 * mb);
        EXPECT_LE(o.seconds, 10 + 10 * mb);
        // Read, imported without meshes (no output), or refused with the one line.
        const bool failed = !o.output.empty();
        if (failed) {
            EXPECT_EQ(o.output.rfind("obj import failed: ", 0), 0u) << o.output;
            EXPECT_EQ(std::count(o.output.begin(), o.output.end(), '\n'), 1) << o.output;
            EXPECT_EQ(o.meshes, 0);
        }
        (failed ? refused : o.meshes > 0 ? read : empty)++;
        slowest = std::max(slowest, o.seconds);
        largest = std::max(largest, o.growth_mb);
        std::printf("%s %s %.3f s %ld MB\n",
                    failed         ? "refused"
                    : o.meshes > 0 ? "read   "
                                   : "empty  ",
                    fs::relative(file, kTestModels).c_str(), o.seconds, o.growth_mb);
    }
    std::printf(
        "%zu files: %d read, %d without meshes, %d refused; slowest %.3f s, most memory "
        "%ld MB\n",
        files.size(), read, empty, refused, slowest, largest);
    EXPECT_EQ(read + empty + refused, int(files.size()));
}

}  // namespace
