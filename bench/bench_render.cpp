// Benchmarks: the three 3D mesh renderers on the shared bench meshes.
//
// Workload per frame: clear the frame and the depth buffer, then draw the mesh with the model
// matrix identity, scaled so the mesh spans about 60% of the frame's height, turned 0.01 rad
// per frame about y, translated to depth 2. Meshes are imported with the demo's flags.
//
// BM_mesh_bands draws the same frame in row bands, one per thread (threads:1 is the plain path
// through gfx_bands_draw). Its time is wall time; cpu_total is the CPU time of all the
// process's threads per frame.
#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <marzipan/bands.h>
#include <marzipan/gfx3d.h>

namespace {

constexpr unsigned kDemoImportFlags = 16810059;

struct BenchMesh {
    gfx3d_mesh mesh{};
    double height = 0;  // extent along y in model units
    bool loaded = false;
};

std::vector<uint8_t>& checker_texels() {
    static std::vector<uint8_t> texels = [] {
        std::vector<uint8_t> t(256 * 256 * 4);
        for (int i = 0; i < 256 * 256; i++) {
            const uint8_t c = ((i % 256) / 32 + (i / 256) / 32) % 2 ? 230 : 40;
            t[4 * i] = c, t[4 * i + 1] = 255 - c, t[4 * i + 2] = c / 2, t[4 * i + 3] = 255;
        }
        return t;
    }();
    return texels;
}

// Imported once per file and kept for the run, with a checker texture.
const BenchMesh& bench_mesh(const std::string& file) {
    static std::map<std::string, BenchMesh> cache;
    auto [it, fresh] = cache.try_emplace(file);
    BenchMesh& b = it->second;
    if (!fresh) return b;
    // The environment may point elsewhere, e.g. from a worktree beside the checkout.
    const char* dir = std::getenv("BENCH_MESH_DIR");
    const std::string path = std::string(dir ? dir : BENCH_MESH_DIR) + "/" + file;
    const aiScene* scene = aiImportFile(path.c_str(), kDemoImportFlags);
    if (!scene || scene->mNumMeshes == 0) return b;
    b.mesh.texture = {checker_texels().data(), 256, 256};
    gfx3d_read_mesh(scene, 0, &b.mesh);
    aiReleaseImport(scene);
    double lo = 1e300, hi = -1e300;
    for (uint32_t i = 0; i < b.mesh.vertex_count; i++) {
        lo = std::min(lo, b.mesh.vertices[i].position.y);
        hi = std::max(hi, b.mesh.vertices[i].position.y);
    }
    b.height = hi - lo;
    b.loaded = b.mesh.face_count > 0;
    return b;
}

enum class renderer { gouraud, textured, flat };

// At depth 2 a model unit spans 360 / 2 rows under the Gouraud projection and 180 / 2 under the
// flat one; 60% of the frame is 216 rows.
double scale_for(renderer r, double height) {
    const double rows_per_unit = (r == renderer::flat ? 180.0 : 360.0) / 2.0;
    return 0.6 * GFX_HEIGHT / (rows_per_unit * height);
}

uint32_t frame_buffer[GFX_BUFFER_PIXELS];
double depth_buffer[GFX_FRAME_PIXELS];

// One frame of the workload, for the current band.
void draw_frame(renderer r, const BenchMesh& b, double scale, int frame) {
    mat4 model;
    mat4_identity(&model);
    mat4_scale(&model, scale);
    mat4_rotate_y(&model, 0.01 * frame);
    mat4_translate(&model, {0.0, 0.0, 2.0});
    mat3 normal;
    mat4_to_inverse_transpose_mat3(&model, &normal);
    gfx_cls(frame_buffer, 0);
    gfx3d_clear_zbuffer(depth_buffer);
    switch (r) {
        case renderer::gouraud:
            gfx3d_gouraud_mesh(frame_buffer, depth_buffer, b.mesh, &model, &normal, {0.0, 1.0, 1.0},
                               0x7E6100FF);
            break;
        case renderer::textured:
            gfx3d_gouraud_tex_mesh(frame_buffer, depth_buffer, b.mesh, &model, &normal,
                                   {0.0, 1.0, 1.0});
            break;
        case renderer::flat:
            gfx3d_flat_mesh(frame_buffer, depth_buffer, b.mesh, &model, 0x7E6100FF);
            break;
    }
}

void count_triangles(benchmark::State& state, const BenchMesh& b) {
    state.counters["tris/s"] = benchmark::Counter(static_cast<double>(b.mesh.face_count),
                                                  benchmark::Counter::kIsIterationInvariantRate,
                                                  benchmark::Counter::OneK::kIs1000);
}

// The mesh, or null after marking the case skipped.
const BenchMesh* mesh_or_skip(benchmark::State& state, const char* file) {
    const BenchMesh& b = bench_mesh(file);
    if (b.loaded) return &b;
    state.SkipWithError("bench mesh not found (../shared/bench or $BENCH_MESH_DIR)");
    return nullptr;
}

void BM_mesh(benchmark::State& state, renderer r, const char* file) {
    const BenchMesh* mesh = mesh_or_skip(state, file);
    if (!mesh) return;
    const BenchMesh& b = *mesh;
    const double scale = scale_for(r, b.height);
    int frame = 0;
    for (auto _ : state) {
        draw_frame(r, b, scale, frame++);
        benchmark::DoNotOptimize(frame_buffer[0]);
        benchmark::ClobberMemory();
    }
    count_triangles(state, b);
}

double process_cpu_seconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

void BM_mesh_bands(benchmark::State& state, renderer r, const char* file) {
    const BenchMesh* mesh = mesh_or_skip(state, file);
    if (!mesh) return;
    const BenchMesh& b = *mesh;
    const double scale = scale_for(r, b.height);
    gfx_bands* pool = gfx_bands_create(static_cast<int>(state.range(0)));
    int frame = 0;
    const double cpu0 = process_cpu_seconds();
    for (auto _ : state) {
        gfx_bands_draw(pool, [&](const gfx_band&) { draw_frame(r, b, scale, frame); });
        frame++;
        benchmark::DoNotOptimize(frame_buffer[0]);
        benchmark::ClobberMemory();
    }
    const double cpu = process_cpu_seconds() - cpu0;
    gfx_bands_destroy(pool);
    count_triangles(state, b);
    state.counters["cpu_total_ms"] = cpu * 1e3 / static_cast<double>(state.iterations());
}

#define MESH_BENCH(name, r)                                                                  \
    BENCHMARK_CAPTURE(BM_mesh, name##_bunny, r, "bunny.obj")->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(BM_mesh, name##_dragon48k, r, "dragon-48k.obj")                        \
        ->Unit(benchmark::kMillisecond);                                                     \
    BENCHMARK_CAPTURE(BM_mesh, name##_dragon202k, r, "dragon-202k.obj")                      \
        ->Unit(benchmark::kMillisecond)

MESH_BENCH(gouraud, renderer::gouraud);
MESH_BENCH(textured, renderer::textured);
MESH_BENCH(flat, renderer::flat);

#define BANDS_BENCH(name, r, file)                  \
    BENCHMARK_CAPTURE(BM_mesh_bands, name, r, file) \
        ->ArgName("threads")                        \
        ->Arg(1)                                    \
        ->Arg(2)                                    \
        ->UseRealTime()                             \
        ->Unit(benchmark::kMillisecond)

BANDS_BENCH(gouraud_dragon48k, renderer::gouraud, "dragon-48k.obj");
BANDS_BENCH(gouraud_dragon202k, renderer::gouraud, "dragon-202k.obj");
BANDS_BENCH(textured_dragon202k, renderer::textured, "dragon-202k.obj");

}  // namespace
