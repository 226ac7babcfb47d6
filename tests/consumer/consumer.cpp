// A program built outside the engine's tree, the way a user's project builds on it: includes
// <marzipan/...> (every header the engine installs), compiles its own stb_image and
// stb_image_write beside the engine's internal copies, and renders one frame through every
// module; then draws a second frame with two threads in row bands, which must equal the same
// frame drawn by one.
//
//   consumer OUT      writes OUT.raw (the frame's 640 x 360 words, the banded frame's, then the
//                     depth buffer, the last transform's vertices and a few matrix results, as
//                     doubles, where any rounding difference shows), OUT.png and OUT_bands.png
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <marzipan/bands.h>
#include <marzipan/gfx.h>
#include <marzipan/gfx3d.h>
#include <marzipan/matrix.h>
#include <marzipan/video.h>

namespace {

uint32_t frame[GFX_FRAME_PIXELS];
double zbuffer[GFX_FRAME_PIXELS];
uint32_t canvas[GFX_CANVAS_SIZE * GFX_CANVAS_SIZE];
const vec3 kLight = {0.0, 1.0, 1.0};

// A tetrahedron and a square, counter-clockwise seen from outside.
const char* const kObj =
    "o tetra\nv 0 1 0\nv -1 -0.6 0.7\nv 1 -0.6 0.7\nv 0 -0.6 -1\n"
    "f 1 2 3\nf 1 3 4\nf 1 4 2\nf 2 4 3\n"
    "o square\nv -2.5 -1 0\nv -1.5 -1 0\nv -1.5 0 0\nv -2.5 0 0\nf 5 6 7 8\n";

uint32_t banded[2][GFX_FRAME_PIXELS];
double banded_depth[2][GFX_FRAME_PIXELS];

// 2D and 3D drawing shared out by row bands: every call keeps to the calling thread's rows.
struct banded_scene {
    uint32_t* frame;
    double* depth;
    const gfx3d_mesh* mesh;
    const mat4* model;
    const mat3* normal;
    const gfx_image* picture;
};

void draw_banded(const gfx_band*, void* user) {
    const banded_scene& s = *static_cast<const banded_scene*>(user);
    gfx_cls(s.frame, gfx_rgb(32, 16, 48));
    gfx3d_clear_zbuffer(s.depth);
    gfx_drawimage_rotated(s.frame, s.picture, 320.0, 180.0, 0.4, 3.0, true);
    gfx_fillcircle(s.frame, 320, 180, 150, 0x20103000);
    gfx3d_gouraud_mesh(s.frame, s.depth, *s.mesh, s.model, s.normal, kLight, 0xF6E3C1FF);
    gfx_fillrect_alpha(s.frame, 100, 40, 440, 280, gfx_rgba(255, 143, 177, 96));
    gfx_fillrect_add(s.frame, 60, 170, 520, 20, gfx_rgba(64, 64, 32, 255));
    gfx_text(s.frame, nullptr, 200, 176, "two bands, one frame\n(same)", gfx_rgb(255, 255, 255));
}

bool write_file(const std::string& path, const void* bytes, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: consumer OUT\n");
        return 2;
    }
    const std::string out = argv[1];

    // A 24 x 16 picture written and read back by this program's own stb.
    uint8_t rgba[24 * 16 * 4];
    for (int i = 0; i < 24 * 16; i++) {
        rgba[4 * i] = uint8_t(i * 7), rgba[4 * i + 1] = uint8_t(i * 3), rgba[4 * i + 2] = 200;
        rgba[4 * i + 3] = i % 5 ? 255 : 0;
    }
    const std::string picture_path = out + "_picture.png";
    int w = 0, h = 0, channels = 0;
    if (!stbi_write_png(picture_path.c_str(), 24, 16, 4, rgba, 24 * 4)) return 1;
    uint8_t* check = stbi_load(picture_path.c_str(), &w, &h, &channels, 4);
    if (!check || w != 24 || h != 16) return 1;
    stbi_image_free(check);

    gfx_image picture;
    gfx_loadimage(picture_path.c_str(), &picture);
    const std::string obj_path = out + "_model.obj";
    if (!picture.data || !write_file(obj_path, kObj, std::string(kObj).size())) return 1;
    gfx3d_mesh meshes[2];
    meshes[0].texture = picture;
    if (gfx3d_load_meshes(obj_path.c_str(), meshes, 2) != 2) return 1;

    gfx_cls(frame, 0x20103000);
    gfx_fillcircle(frame, 560, 70, 40, 0xFFB34700);
    gfx_line(frame, 0, 359, 639, 200, 0xA8D8A000);
    gfx_filltri(frame, 20, 340, 120, 240, 200, 350, 0xFF8FB100);
    gfx_drawimage(frame, &picture, 600, 330);

    gfx3d_clear_zbuffer(zbuffer);
    mat4 model, turn, moved;
    mat4_identity(&model);
    mat4_rotate_y(&model, 0.6);
    mat4_rotate_x(&model, 0.3);
    mat4_identity(&turn);
    mat4_rotate_z(&turn, 0.1);
    mat4_mul(&moved, &turn, &model);
    mat4_mul(&moved, &moved, &turn);  // in place
    mat4_translate(&moved, {0.3, -0.4, 4.0});
    mat3 normal;
    mat4_to_inverse_transpose_mat3(&moved, &normal);
    gfx_bands* bands = gfx_bands_create(2);  // the same pixels as on one thread
    gfx_bands_draw(bands, [&](const gfx_band&) {
        gfx3d_gouraud_mesh(frame, zbuffer, meshes[0], &moved, &normal, kLight, 0xF6E3C1FF);
        gfx3d_gouraud_tex_mesh(frame, zbuffer, meshes[0], &moved, &normal, {-1.0, 0.5, 0.0});
        gfx3d_flat_mesh(frame, zbuffer, meshes[1], &moved, 0x6B4E8AFF);
        gfx3d_point_mesh(frame, zbuffer, meshes[0], &moved, 0xFFFFFF00);
    });
    gfx_bands_destroy(bands);

    for (uint32_t& p : canvas) p = 0x2A174000;
    gfx_rotateimage(canvas, &picture, 96.0, 96.0, 0.7, 5.0);
    gfx_draw_canvas(frame, canvas, -40, 200);

    video_player player;  // links the video module and FFmpeg; the file does not exist
    video_open((out + "_missing.mpg").c_str(), &player);
    video_frame(&player, reinterpret_cast<uint8_t*>(canvas), 0);

    // The same frame drawn by one thread and by two in bands: equal to the last bit.
    gfx_bands* pools[2] = {gfx_bands_create(1), gfx_bands_create(2)};
    if (gfx_bands_count(pools[1]) != 2) return 1;
    for (int k = 0; k < 2; k++) {
        banded_scene scene = {banded[k], banded_depth[k], &meshes[0], &moved, &normal, &picture};
        gfx_bands_draw(pools[k], draw_banded, &scene);
        gfx_bands_destroy(pools[k]);
    }
    if (std::memcmp(banded[0], banded[1], sizeof banded[0]) != 0 ||
        std::memcmp(banded_depth[0], banded_depth[1], sizeof banded_depth[0]) != 0) {
        std::fprintf(stderr, "two bands drew another frame than one\n");
        return 1;
    }

    std::string raw(reinterpret_cast<const char*>(frame), sizeof frame);
    raw.append(reinterpret_cast<const char*>(banded[1]), sizeof banded[1]);
    raw.append(reinterpret_cast<const char*>(zbuffer), sizeof zbuffer);
    gfx3d_transform_vertices_gouraud(&meshes[0], &moved, &normal, &kLight);
    for (uint32_t i = 0; i < meshes[0].vertex_count; i++) {
        const gfx3d_tvertex& t = meshes[0].transformed_vertices[i];
        const double values[4] = {t.projected.x, t.projected.y, t.projected.z, t.intensity};
        raw.append(reinterpret_cast<const char*>(values), sizeof values);
    }
    const vec3 p = mat4_mul_vec3({0.3, -0.7, 0.9}, &moved);
    const vec3 n = vec3_normalize(mat3_mul_vec3({0.3, -0.7, 0.9}, &normal));
    const double values[7] = {p.x, p.y, p.z, n.x, n.y, n.z, vec3_dot(p, n)};
    raw.append(reinterpret_cast<const char*>(values), sizeof values);
    for (gfx3d_mesh& m : meshes) gfx3d_free_mesh(&m);
    gfx_free_image(&picture);
    if (!write_file(out + ".raw", raw.data(), raw.size())) return 1;
    return gfx_save_png((out + ".png").c_str(), frame) &&
                   gfx_save_png((out + "_bands.png").c_str(), banded[1])
               ? 0
               : 1;
}
