// The demo's model scenes on small fixture assets through the real importer: loading, failure
// lines, missing pictures and meshes, and later scenes covering earlier ones.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <sstream>
#include <string>

#include "frame.h"
#include "scenes.h"
#include "support/gfx3d_target.h"
#include "support/temp_dir.h"

namespace {

// `parts` unit cubes as separate OBJ objects, each shifted a little along x.
std::string cubes_obj(int parts) {
    static const int corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                      {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // OBJ counts vertices from 1, so these index the corners plus one. Each quad runs so that (b -
    // a) x (c - a) points out of the cube.
    static const int quads[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5},
                                    {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
    std::ostringstream obj;
    for (int k = 0; k < parts; k++) {
        obj << "o part" << k << "\n";
        for (const auto& c : corners)
            obj << "v " << c[0] - 0.5 + 0.05 * k << " " << c[1] - 0.5 << " " << c[2] - 0.5 << "\n";
        // Vertex numbers run on through the whole file, so part k skips the 8 * k vertices before
        // it: the first face of part 1 reads 9 12 11 10.
        for (const auto& q : quads)
            obj << "f " << q[0] + 8 * k << " " << q[1] + 8 * k << " " << q[2] + 8 * k << " "
                << q[3] + 8 * k << "\n";
    }
    return obj.str();
}

// A screen: one quad facing the viewer from both sides, texture coordinates over the picture.
const char* const kScreenObj =
    "v -0.3 -0.2 -0.3\nv 0.3 -0.2 -0.3\nv 0.3 0.2 -0.3\nv -0.3 0.2 -0.3\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "f 1/1 2/2 3/3 4/4\nf 4/4 3/3 2/2 1/1\n";

std::string picture(uint8_t red) {
    std::vector<uint8_t> rgba(4 * 8 * 8, 255);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = red;
    std::string out;
    // The writer may hand over the PNG in several pieces, so the callback appends each one, with
    // its length because the data contains zero bytes. The 32 is the row stride, 8 pixels of 4
    // bytes.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<char*>(data), size);
        },
        &out, 8, 8, 4, rgba.data(), 32);
    return out;
}

// These records are globals that outlive each test. A record that a loader fills but this list
// lacks would carry its mesh into the next test.
gfx3d_mesh* const kAllRecords[] = {&cake0,  &cake1,  &cake2,  &cake3,  &cake4,  &cake5,  &mcake0,
                                   &mcake1, &mcake2, &mcake3, &mcake4, &mcake5, &shark0, &shark1,
                                   &shark2, &shark3, &shark4, &shark5, &sheep0, &sheep1, &crt0,
                                   &crt1,   &crt2,   &crtscr, &crtscr2};

// The assets directory with every file present; a test removes what it needs missing.
class Scenes : public testing::Test {
  protected:
    // dir has to stay declared before cwd: cwd is built from dir.path, and reverse destruction
    // ends cwd while dir still exists.
    TempDir dir;
    WorkingDirectory cwd{dir.path};

    Scenes() {
        // The cube counts match the records: six for each cake and the shark, two for the sheep,
        // three for the monitor.
        dir.write("assets/quillon_cake.obj", cubes_obj(6));
        dir.write("assets/mowl_cake.obj", cubes_obj(6));
        dir.write("assets/purplehaj.obj", cubes_obj(6));
        dir.write("assets/sheep.obj", cubes_obj(2));
        dir.write("assets/crt.obj", cubes_obj(3));
        dir.write("assets/crtscr.obj", kScreenObj);
        dir.write("assets/crtscr2.obj", kScreenObj);
        dir.write("assets/jarig_1.png", picture(10));
        dir.write("assets/jarig_2.png", picture(250));
    }
    ~Scenes() override {
        for (gfx3d_mesh* m : kAllRecords) release_mesh(m);
    }
    void remove(const char* name) { std::filesystem::remove(dir.file(name)); }

    // Loads everything in start-up order; returns what was printed.
    std::string load_all() {
        testing::internal::CaptureStdout();
        demo_load_scenes();
        return testing::internal::GetCapturedStdout();
    }
};

using SceneDraw = void (*)(uint32_t*, uint32_t, double, double, double);

// All scenes draw into one target in list order, with the same ticks and zero for the three
// doubles, so a later scene lands on top of what earlier ones left.
RenderTarget draw(std::initializer_list<SceneDraw> scenes, uint32_t ticks = 0) {
    RenderTarget t;
    for (SceneDraw s : scenes) s(t.dest(), ticks, 0.0, 0.0, 0.0);
    return t;
}

TEST_F(Scenes, EveryLoaderReadsItsMeshesAndEverySceneDraws) {
    EXPECT_EQ(load_all(), "");
    // The last record of each file is checked, as it is filled only if the file's last object came
    // through. Six quads split into triangles give 12 faces.
    for (const gfx3d_mesh* m : {&cake5, &mcake5, &shark5, &crt2}) {
        EXPECT_EQ(m->vertex_count, 8u);  // corners joined into one vertex each
        EXPECT_EQ(m->face_count, 12u);
    }
    EXPECT_EQ(crtscr.texture.width, 8);
    EXPECT_EQ(crtscr.face_count, 4u);
    for (SceneDraw s : {mcakemodel, cakemodel, crtmodel, crtscrmodel, crtscrmodel2, sharkmodel}) {
        const RenderTarget t = draw({s}, 1234);
        EXPECT_GT(t.drawn().size(), 200u);
        EXPECT_TRUE(t.guards_intact());
    }
    EXPECT_EQ(sheep0.vertex_count, 0u);  // never loaded by the demo
}

TEST_F(Scenes, MissingModelPrintsOnceAndTheRestDraws) {
    remove("assets/mowl_cake.obj");
    const std::string out = load_all();
    EXPECT_EQ(out.rfind("obj import failed: ", 0), 0u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_TRUE(draw({mcakemodel}).drawn().empty());
    EXPECT_FALSE(draw({cakemodel}).drawn().empty());
    EXPECT_FALSE(draw({crtmodel}).drawn().empty());
    EXPECT_FALSE(draw({sharkmodel}).drawn().empty());
}

TEST_F(Scenes, MissingPictureDrawsTheMonitorWithoutItsScreen) {
    remove("assets/jarig_1.png");
    EXPECT_EQ(load_all(), "");
    EXPECT_EQ(crtscr.texture.data, nullptr);
    EXPECT_GT(crtscr.face_count, 0u);  // the mesh itself loaded
    const RenderTarget body = draw({crtmodel});
    // The first screen has a mesh but no picture and must add no pixel to the monitor; the second
    // still has its picture and must change the frame.
    EXPECT_TRUE(draw({crtmodel, crtscrmodel}).same_frame(body));
    EXPECT_FALSE(draw({crtmodel, crtscrmodel2}).same_frame(body));
}

TEST_F(Scenes, MissingScreenModelStillLoadsItsPicture) {
    remove("assets/crtscr2.obj");
    const std::string out = load_all();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(crtscr2.texture.data, nullptr);
    EXPECT_TRUE(draw({crtmodel, crtscrmodel2}).same_frame(draw({crtmodel})));
}

TEST_F(Scenes, FileWithFewerMeshesLeavesTheRestEmpty) {
    // Replaces the three-cube file from the constructor: crt0 gets the only cube, crt1 and crt2
    // stay empty, and that is not reported as a failure.
    dir.write("assets/crt.obj", cubes_obj(1));
    EXPECT_EQ(load_all(), "");
    EXPECT_EQ(crt0.face_count, 12u);
    EXPECT_EQ(crt1.vertex_count, 0u);
    EXPECT_EQ(crt2.face_count, 0u);
    EXPECT_FALSE(draw({crtmodel}).drawn().empty());
}

TEST_F(Scenes, LaterSceneCoversEarlierOneWhateverTheDepth) {
    load_all();
    // The shark (depth about 2) is nearer than the cake (about 7), yet the cake, drawn later,
    // shows wherever it draws: each scene clears the depth buffer first.
    const RenderTarget cake = draw({cakemodel});
    const RenderTarget shark = draw({sharkmodel});
    const RenderTarget both = draw({sharkmodel, cakemodel});
    int overlap = 0;
    for (int i : cake.drawn()) {
        // drawn() counts from the first frame pixel, while px has kGuard guard entries in front of
        // it.
        const size_t k = RenderTarget::kGuard + i;
        EXPECT_EQ(both.px[k], cake.px[k]);
        if (shark.px[k] != kFrameFill) overlap++;
    }
    // Without enough shared pixels the loop above would pass even if the two scenes never met.
    EXPECT_GT(overlap, 100);
    for (int i : shark.drawn()) {
        const size_t k = RenderTarget::kGuard + i;
        // Where the cake left the fill colour the shark must survive, so a scene may clear the
        // depth buffer but not the picture.
        if (cake.px[k] == kFrameFill) {
            EXPECT_EQ(both.px[k], shark.px[k]);
        }
    }
}

TEST_F(Scenes, UnscheduledSheepWithoutLoadingDrawsNothing) {
    RenderTarget t;
    // The same call with the same ticks comes before and after sheep_init, so loading is the only
    // difference.
    sheepmodel(t.dest(), 500);
    EXPECT_TRUE(t.drawn().empty());
    sheep_init();
    sheepmodel(t.dest(), 500);
    EXPECT_FALSE(t.drawn().empty());
}

}  // namespace
