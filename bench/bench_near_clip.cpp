// Benchmarks: the near-clipped mesh renderers against the plain ones on a knot wholly in front
// of the plane (the same pixels: what the clipping costs where it cuts nothing), and on the
// same knot with the eye inside it (faces cut every frame).
//
// Workload per frame: clear the frame and the depth buffer, then draw knot48k turned 0.01 rad
// per frame about y; in front: scaled to about 60% of the frame's height at depth 2, as in
// bench_render.cpp; inside: scaled 4x larger at depth 0.5, near plane 0.1.
#include <benchmark/benchmark.h>

#include "bench_meshes.h"
#include <marzipan/gfx3d.h>

namespace {

uint32_t frame_buffer[GFX_BUFFER_PIXELS];
double depth_buffer[GFX_FRAME_PIXELS];
uint8_t texels[4 * 256 * 256];

enum class kind { gouraud, textured, flat };

void BM_near_clip(benchmark::State& state, kind k, bool clipped, bool inside) {
    const bench_mesh& b = knot48k();
    if (!b.loaded) {
        state.SkipWithError("mesh could not be made");
        return;
    }
    gfx3d_mesh mesh = b.mesh;
    mesh.texture = {texels, 256, 256};
    const double focal = k == kind::flat ? 90.0 : 180.0;  // rows per unit at depth 2
    const double scale = 0.6 * GFX_HEIGHT / (focal * b.height) * (inside ? 4.0 : 1.0);
    int frame = 0;
    for (auto _ : state) {
        mat4 model;
        mat4_identity(&model);
        mat4_scale(&model, scale);
        mat4_rotate_y(&model, 0.01 * frame++);
        mat4_translate(&model, {0.0, 0.0, inside ? 0.5 : 2.0});
        mat3 normal;
        mat4_to_inverse_transpose_mat3(&model, &normal);
        gfx_cls(frame_buffer, 0);
        gfx3d_clear_zbuffer(depth_buffer);
        const vec3 light = {0.0, 1.0, 1.0};
        uint32_t* f = frame_buffer;
        double* z = depth_buffer;
        switch (k) {
            case kind::gouraud:
                if (clipped)
                    gfx3d_gouraud_mesh_clipped(f, z, mesh, &model, &normal, light, 0x7E6100FF, 0.1);
                else
                    gfx3d_gouraud_mesh(f, z, mesh, &model, &normal, light, 0x7E6100FF);
                break;
            case kind::textured:
                if (clipped)
                    gfx3d_gouraud_tex_mesh_clipped(f, z, mesh, &model, &normal, light, 0.1);
                else
                    gfx3d_gouraud_tex_mesh(f, z, mesh, &model, &normal, light);
                break;
            case kind::flat:
                if (clipped)
                    gfx3d_flat_mesh_clipped(f, z, mesh, &model, 0x7E6100FF, 0.1);
                else
                    gfx3d_flat_mesh(f, z, mesh, &model, 0x7E6100FF);
                break;
        }
        benchmark::DoNotOptimize(frame_buffer[0]);
        benchmark::ClobberMemory();
    }
}

#define NEAR_CLIP_BENCH(name, k)                                          \
    BENCHMARK_CAPTURE(BM_near_clip, name##_front_plain, k, false, false)  \
        ->Unit(benchmark::kMillisecond);                                  \
    BENCHMARK_CAPTURE(BM_near_clip, name##_front_clipped, k, true, false) \
        ->Unit(benchmark::kMillisecond);                                  \
    BENCHMARK_CAPTURE(BM_near_clip, name##_inside_clipped, k, true, true) \
        ->Unit(benchmark::kMillisecond)

NEAR_CLIP_BENCH(gouraud, kind::gouraud);
NEAR_CLIP_BENCH(textured, kind::textured);
NEAR_CLIP_BENCH(flat, kind::flat);

}  // namespace
