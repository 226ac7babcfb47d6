// Benchmarks: 2D shapes over many random shapes, and the point mesh renderer on the 202,520-
// triangle knot (and dragon-202k when present).
//
// Shapes are generated once with a fixed seed outside the timed loop; a pass draws all of them.
// Items per second counts shapes (or vertices for the point mesh).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_meshes.h"
#include "bench_registry.h"
#include <marzipan/gfx3d.h>

namespace {

constexpr int kShapes = 4096;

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
             x + offset(rng), y + offset(rng), radius(rng),     uint32_t(rng()) & 0xFFFFFF00u};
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

// Every vertex of a mesh as a dot, scaled to about 60% of the frame's height at depth 2 (180 / 2
// rows per unit under the flat projection), turning 0.01 rad per frame about y.
void BM_point_mesh(benchmark::State& state, const bench_mesh* b) {
    if (!b->loaded) {
        state.SkipWithError("mesh could not be made or read");
        return;
    }
    const gfx3d_mesh mesh = b->mesh;
    const double scale = 0.6 * GFX_HEIGHT / (90.0 * b->height);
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

// The 202,520-triangle knot has 101,260 vertices, dragon-202k 100,250.
void BM_gfx3d_point_mesh_knot202k(benchmark::State& state) {
    BM_point_mesh(state, &knot202k());
}
BENCHMARK(BM_gfx3d_point_mesh_knot202k)->Unit(benchmark::kMillisecond);

}  // namespace

void register_standard_point_benchmarks() {
    if (standard_mesh_exists("dragon-202k.obj"))
        benchmark::RegisterBenchmark("BM_gfx3d_point_mesh_dragon202k", BM_point_mesh,
                                     &standard_mesh("dragon-202k.obj"))
            ->Unit(benchmark::kMillisecond);
}
