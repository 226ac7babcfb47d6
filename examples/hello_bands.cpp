// hello_bands: one frame drawn by two threads at once, each owning a horizontal band of rows.
// gfx_bands_draw runs the drawing function once per band; every engine call in it keeps to the
// band's rows, and the function draws its own per-row background on its band alone. The frame
// is drawn again on one thread and compared: the two are the same to the last bit.
//
//   ./examples/hello_bands [OUT.png]     writes the frame (default hello_bands.png)
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli_args.h"
#include "cli_table.h"
#include <marzipan/bands.h>
#include <marzipan/gfx3d.h>

namespace {

// A smooth torus around the z axis, its faces wound to face outwards.
struct torus {
    std::vector<gfx3d_vertex> vertices;
    std::vector<gfx3d_tvertex> scratch;
    std::vector<gfx3d_face> faces;
    gfx3d_mesh mesh() {
        return {uint32_t(vertices.size()), vertices.data(), scratch.data(),
                uint32_t(faces.size()),    faces.data(),    {}};
    }
};

torus build_torus(double R, double r, int around, int tube) {
    torus t;
    for (int i = 0; i < around; i++)
        for (int j = 0; j < tube; j++) {
            const double a = 2 * M_PI * i / around, b = 2 * M_PI * j / tube;
            const vec3 n = {std::cos(b) * std::cos(a), std::cos(b) * std::sin(a), std::sin(b)};
            t.vertices.push_back({{(R + r * std::cos(b)) * std::cos(a),
                                   (R + r * std::cos(b)) * std::sin(a), r * std::sin(b)},
                                  n,
                                  0,
                                  0});
        }
    auto at = [&](int i, int j) { return uint32_t((i % around) * tube + j % tube); };
    for (int i = 0; i < around; i++)
        for (int j = 0; j < tube; j++) {
            t.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            t.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    t.scratch.resize(t.vertices.size());
    return t;
}

// Everything one frame draws, for one band.
void draw_frame(const gfx_band& band, uint32_t* dest, double* depth, const gfx3d_mesh& mesh) {
    // The program's own drawing keeps to the band's rows: a background gradient.
    for (int y = band.first_row; y < band.end_row; y++)
        for (int x = 0; x < GFX_WIDTH; x++) dest[y * GFX_WIDTH + x] = uint32_t(y / 3) << 8;
    // The engine's functions keep to them by themselves.
    for (int k = 0; k < 12; k++)
        gfx_fillcircle(dest, 30 + 53 * k, 300 + int(20 * std::sin(k)), 12, 0xF0C04000);
    gfx_line(dest, 0, 0, GFX_WIDTH - 1, GFX_HEIGHT - 1, 0xFFFFFF00);
    gfx3d_clear_zbuffer(depth);
    mat4 model;
    mat4_identity(&model);
    mat4_rotate_x(&model, 1.1);
    mat4_rotate_y(&model, 0.5);
    mat4_translate(&model, {0.0, 0.1, 5.0});
    mat3 normal;
    mat4_to_inverse_transpose_mat3(&model, &normal);
    gfx3d_gouraud_mesh(dest, depth, mesh, &model, &normal, {0.0, 1.0, -1.0}, 0xE8A050FF);
}

uint32_t banded[GFX_FRAME_PIXELS], single[GFX_FRAME_PIXELS];
double banded_depth[GFX_FRAME_PIXELS], single_depth[GFX_FRAME_PIXELS];

}  // namespace

int main(int argc, char* argv[]) {
    std::vector<const char*> files;
    std::string error;
    switch (cli_parse(argc, argv, nullptr, 0, nullptr, &files, 1, &error)) {
        case cli_result::help:
            std::printf(
                "usage: hello_bands [OUT.png]\n"
                "One frame drawn by two threads in bands of rows, compared with one thread and\n"
                "written to OUT.png (default hello_bands.png).\n\n%s",
                cli_help(nullptr, 0).c_str());
            return 0;
        case cli_result::error:
            return cli_usage_error("hello_bands", error);
        case cli_result::ok:
            break;
    }
    const char* out = files.empty() ? "hello_bands.png" : files[0];

    // Initialisation: the mesh, and a pool of two drawing threads made once for the whole run.
    torus ring = build_torus(1.0, 0.45, 64, 32);
    gfx_bands* pool = gfx_bands_create(2);

    // A frame: every band draws the whole scene, each on its own rows.
    gfx_bands_draw(
        pool, [&](const gfx_band& band) { draw_frame(band, banded, banded_depth, ring.mesh()); });
    // The same frame on the calling thread alone.
    draw_frame(gfx_band_current(), single, single_depth, ring.mesh());
    const bool same = std::memcmp(banded, single, sizeof banded) == 0 &&
                      std::memcmp(banded_depth, single_depth, sizeof banded_depth) == 0;
    std::printf("%d bands: %s\n", gfx_bands_count(pool),
                same ? "identical to one thread" : "different from one thread");

    // De-initialisation.
    gfx_bands_destroy(pool);
    if (!gfx_save_png(out, banded)) {
        std::fprintf(stderr, "hello_bands: cannot write '%s'\n", out);
        return 1;
    }
    return same ? 0 : 1;
}
