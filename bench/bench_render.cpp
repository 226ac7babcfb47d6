// Benchmarks: the three 3D mesh renderers on procedural knots with the dragons' triangle counts
// and, when present, on the standard meshes (bunny, dragon-48k, dragon-202k).
//
// Workload per frame: clear the frame and the depth buffer, then draw the mesh with the model
// matrix identity, scaled so the mesh spans about 60% of the frame's height, turned 0.01 rad
// per frame about y, translated to depth 2. `coverage` is the share of the frame the last
// frame drew. With $BENCH_PNG_DIR set, each case writes its last frame there.
//
// BM_mesh_bands draws the same frames in row bands, one per thread (threads:1 is the plain path
// through gfx_bands_draw). Its time is wall time; cpu_total_ms is the CPU time of all the
// process's threads per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench_meshes.h"
#include "bench_registry.h"
#include <marzipan/bands.h>
#include <marzipan/gfx3d.h>

namespace {

gfx_image checker_texture() {
    static std::vector<uint8_t> texels = [] {
        std::vector<uint8_t> t(256 * 256 * 4);
        for (int i = 0; i < 256 * 256; i++) {
            const uint8_t c = ((i % 256) / 32 + (i / 256) / 32) % 2 ? 230 : 40;
            t[4 * i] = c, t[4 * i + 1] = 255 - c, t[4 * i + 2] = c / 2, t[4 * i + 3] = 255;
        }
        return t;
    }();
    return {texels.data(), 256, 256};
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

// One frame of the workload (on the calling thread's band).
void draw_frame(renderer r, const gfx3d_mesh& mesh, double scale, int frame) {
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
            gfx3d_gouraud_mesh(frame_buffer, depth_buffer, mesh, &model, &normal, {0.0, 1.0, 1.0},
                               0x7E6100FF);
            break;
        case renderer::textured:
            gfx3d_gouraud_tex_mesh(frame_buffer, depth_buffer, mesh, &model, &normal,
                                   {0.0, 1.0, 1.0});
            break;
        case renderer::flat:
            gfx3d_flat_mesh(frame_buffer, depth_buffer, mesh, &model, 0x7E6100FF);
            break;
    }
}

// The case's mesh with the checker texture, or null after marking the case skipped.
const bench_mesh* mesh_or_skip(benchmark::State& state, const bench_mesh* (*get)(),
                               gfx3d_mesh* mesh) {
    const bench_mesh* b = get();
    if (!b->loaded) {
        state.SkipWithError("mesh could not be made or read");
        return nullptr;
    }
    *mesh = b->mesh;
    mesh->texture = checker_texture();
    return b;
}

void BM_mesh(benchmark::State& state, renderer r, const bench_mesh* (*get)(), std::string name) {
    gfx3d_mesh mesh;
    const bench_mesh* b = mesh_or_skip(state, get, &mesh);
    if (!b) return;
    const double scale = scale_for(r, b->height);
    int frame = 0;
    for (auto _ : state) {
        draw_frame(r, mesh, scale, frame++);
        benchmark::DoNotOptimize(frame_buffer[0]);
        benchmark::ClobberMemory();
    }
    int drawn = 0;
    for (int i = 0; i < GFX_FRAME_PIXELS; i++) drawn += depth_buffer[i] != GFX3D_DEPTH_CLEAR;
    state.counters["coverage"] = double(drawn) / GFX_FRAME_PIXELS;
    state.counters["tris/s"] = benchmark::Counter(static_cast<double>(mesh.face_count),
                                                  benchmark::Counter::kIsIterationInvariantRate,
                                                  benchmark::Counter::OneK::kIs1000);
    if (const char* dir = std::getenv("BENCH_PNG_DIR"))
        gfx_save_png((std::string(dir) + "/" + name + ".png").c_str(), frame_buffer);
}

double process_cpu_seconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

void BM_mesh_bands(benchmark::State& state, renderer r, const bench_mesh* (*get)()) {
    gfx3d_mesh mesh;
    const bench_mesh* b = mesh_or_skip(state, get, &mesh);
    if (!b) return;
    const double scale = scale_for(r, b->height);
    gfx_bands* pool = gfx_bands_create(static_cast<int>(state.range(0)));
    int frame = 0;
    const double cpu0 = process_cpu_seconds();
    for (auto _ : state) {
        gfx_bands_draw(pool, [&](const gfx_band&) { draw_frame(r, mesh, scale, frame); });
        frame++;
        benchmark::DoNotOptimize(frame_buffer[0]);
        benchmark::ClobberMemory();
    }
    state.counters["cpu_total_ms"] =
        (process_cpu_seconds() - cpu0) * 1e3 / static_cast<double>(state.iterations());
    gfx_bands_destroy(pool);
}

const bench_mesh* knot48k_mesh() {
    return &knot48k();
}
const bench_mesh* knot202k_mesh() {
    return &knot202k();
}

#define KNOT_BENCH(name, r)                                                          \
    BENCHMARK_CAPTURE(BM_mesh, name##_knot48k, r, knot48k_mesh, #name "_knot48k")    \
        ->Unit(benchmark::kMillisecond);                                             \
    BENCHMARK_CAPTURE(BM_mesh, name##_knot202k, r, knot202k_mesh, #name "_knot202k") \
        ->Unit(benchmark::kMillisecond)

KNOT_BENCH(gouraud, renderer::gouraud);
KNOT_BENCH(textured, renderer::textured);
KNOT_BENCH(flat, renderer::flat);

BENCHMARK_CAPTURE(BM_mesh_bands, gouraud_knot48k, renderer::gouraud, knot48k_mesh)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_mesh_bands, gouraud_knot202k, renderer::gouraud, knot202k_mesh)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

template <const char* File>
const bench_mesh* standard() {
    return &standard_mesh(File);
}
constexpr char kBunny[] = "bunny.obj", kDragon48k[] = "dragon-48k.obj",
               kDragon202k[] = "dragon-202k.obj";

}  // namespace

void register_standard_mesh_benchmarks() {
    struct entry {
        const char* name;
        const char* file;
        const bench_mesh* (*get)();
    };
    const entry meshes[] = {{"bunny", kBunny, standard<kBunny>},
                            {"dragon48k", kDragon48k, standard<kDragon48k>},
                            {"dragon202k", kDragon202k, standard<kDragon202k>}};
    const std::pair<const char*, renderer> renderers[] = {
        {"gouraud", renderer::gouraud}, {"textured", renderer::textured}, {"flat", renderer::flat}};
    for (const auto& [rname, r] : renderers)
        for (const entry& m : meshes)
            if (standard_mesh_exists(m.file))
                benchmark::RegisterBenchmark(
                    (std::string("BM_mesh/") + rname + "_" + m.name).c_str(), BM_mesh, r, m.get,
                    std::string(rname) + "_" + m.name)
                    ->Unit(benchmark::kMillisecond);
    // The dragons in bands, one and two threads.
    for (const entry& m : meshes)
        if (m.file != kBunny && standard_mesh_exists(m.file))
            benchmark::RegisterBenchmark((std::string("BM_mesh_bands/gouraud_") + m.name).c_str(),
                                         BM_mesh_bands, renderer::gouraud, m.get)
                ->ArgName("threads")
                ->Arg(1)
                ->Arg(2)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
}
