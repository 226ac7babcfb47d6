// Benchmarks: 2D shapes over many random shapes, and the point mesh renderer on dragon-202k.
//
// Shapes are generated once with a fixed seed outside the timed loop; a pass draws all of them.
// Items per second counts shapes (or vertices for the point mesh).
#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <marzipan/gfx3d.h>

namespace {

constexpr int kShapes = 4096;
constexpr unsigned kDemoImportFlags = 16810059;

struct RandomShape {
    int x0, y0, x1, y1, x2, y2, r;
    uint32_t colour;
};

// Centres spread a little beyond the frame so that clipping is exercised; sizes up to `reach`.
std::vector<RandomShape> random_shapes(int reach, int max_radius) {
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> cx(-40, GFX_WIDTH + 40), cy(-40, GFX_HEIGHT + 40),
        offset(-reach, reach), radius(0, max_radius);
    std::vector<RandomShape> shapes(kShapes);
    for (RandomShape& s : shapes) {
        const int x = cx(rng), y = cy(rng);
        s = {x + offset(rng), y + offset(rng), x + offset(rng), y + offset(rng),
             x + offset(rng), y + offset(rng), radius(rng),      uint32_t(rng()) & 0xFFFFFF00u};
    }
    return shapes;
}

uint32_t frame_buffer[GFX_BUFFER_PIXELS];
double depth_buffer[GFX_FRAME_PIXELS];

template <typename Draw>
void run_shapes(benchmark::State& state, const std::vector<RandomShape>& shapes, Draw draw) {
    for (auto _ : state) {
        for (const RandomShape& s : shapes) draw(s);
        benchmark::DoNotOptimize(frame_buffer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(shapes.size()));
}

void BM_gfx_fillcircle(benchmark::State& state) {
    const auto shapes = random_shapes(0, 40);
    run_shapes(state, shapes, [](const RandomShape& s) {
        gfx_fillcircle(frame_buffer, s.x0, s.y0, s.r, s.colour);
    });
}
BENCHMARK(BM_gfx_fillcircle);

void BM_gfx_filltri(benchmark::State& state) {
    const auto shapes = random_shapes(60, 0);
    run_shapes(state, shapes, [](const RandomShape& s) {
        gfx_filltri(frame_buffer, s.x0, s.y0, s.x1, s.y1, s.x2, s.y2, s.colour);
    });
}
BENCHMARK(BM_gfx_filltri);

void BM_gfx_line(benchmark::State& state) {
    const auto shapes = random_shapes(200, 0);
    run_shapes(state, shapes, [](const RandomShape& s) {
        gfx_line(frame_buffer, s.x0, s.y0, s.x1, s.y1, s.colour);
    });
}
BENCHMARK(BM_gfx_line);

// dragon-202k's vertices, imported with the demo's flags; positions with z negated as the mesh
// reader stores them. Faces are not needed by the point renderer.
struct PointCloud {
    std::vector<gfx3d_vertex> vertices;
    std::vector<gfx3d_tvertex> transformed;
    double height = 0;
};

const PointCloud& dragon_points() {
    static const PointCloud cloud = [] {
        PointCloud c;
        const char* dir = std::getenv("BENCH_MESH_DIR");
        const std::string path = std::string(dir ? dir : BENCH_MESH_DIR) + "/dragon-202k.obj";
        const aiScene* scene = aiImportFile(path.c_str(), kDemoImportFlags);
        if (!scene || scene->mNumMeshes == 0) return c;
        const aiMesh* mesh = scene->mMeshes[0];
        double lo = 1e300, hi = -1e300;
        for (unsigned i = 0; i < mesh->mNumVertices; i++) {
            const aiVector3D& p = mesh->mVertices[i];
            c.vertices.push_back({{p.x, p.y, -double(p.z)}, {0, 0, 0}, 0, 0});
            lo = std::min(lo, double(p.y));
            hi = std::max(hi, double(p.y));
        }
        aiReleaseImport(scene);
        c.transformed.resize(c.vertices.size());
        c.height = hi - lo;
        return c;
    }();
    return cloud;
}

// Scaled to about 60% of the frame's height at depth 2 (180 / 2 rows per unit under the flat
// projection), turning 0.01 rad per frame about y.
void BM_gfx3d_point_mesh_dragon202k(benchmark::State& state) {
    const PointCloud& cloud = dragon_points();
    if (cloud.vertices.empty()) {
        state.SkipWithError("dragon-202k.obj not found (../shared/bench or $BENCH_MESH_DIR)");
        return;
    }
    gfx3d_mesh mesh{uint32_t(cloud.vertices.size()),
                    const_cast<gfx3d_vertex*>(cloud.vertices.data()),
                    const_cast<gfx3d_tvertex*>(cloud.transformed.data()),
                    0,
                    nullptr,
                    {}};
    const double scale = 0.6 * GFX_HEIGHT / (90.0 * cloud.height);
    gfx3d_clear_zbuffer(depth_buffer);  // read only by the point renderer
    double angle = 0;
    for (auto _ : state) {
        gfx_cls(frame_buffer, 0);
        mat4 model;
        mat4_identity(&model);
        mat4_scale(&model, scale);
        mat4_rotate_y(&model, angle);
        mat4_translate(&model, {0, 0, 2});
        gfx3d_point_mesh(frame_buffer, depth_buffer, mesh, &model, 0xFFE0A000);
        benchmark::DoNotOptimize(frame_buffer);
        angle += 0.01;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * mesh.vertex_count);
}
BENCHMARK(BM_gfx3d_point_mesh_dragon202k)->Unit(benchmark::kMillisecond);

}  // namespace
