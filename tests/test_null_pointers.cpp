// Null pointers across the public API: every call with a null pointer in any of its pointer
// arguments does nothing (or fails as its header says), and never writes the other arguments.
#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <marzipan/bands.h>
#include <marzipan/gfx.h>
#include <marzipan/gfx3d.h>
#include <marzipan/matrix.h>
#include <marzipan/video.h>

namespace {

// Everything a call may be given, filled with patterns, so that any write shows.
struct World {
    // Each buffer starts with a value of its own (0x12345678, 7.5, 3, 200), none of them zero, so
    // a stray clear to 0 shows up as well as a stray draw.
    std::vector<uint32_t> px = std::vector<uint32_t>(GFX_FRAME_PIXELS, 0x12345678u);
    std::vector<double> z = std::vector<double>(GFX_FRAME_PIXELS, 7.5);
    std::vector<uint32_t> canvas = std::vector<uint32_t>(GFX_CANVAS_SIZE * GFX_CANVAS_SIZE, 3u);
    // 64 bytes: a 4 x 4 image at four bytes per texel.
    std::vector<uint8_t> texels = std::vector<uint8_t>(4 * 4 * 4, 200);
    // Borrows the texel vector, as mesh below borrows the vertex, transformed and face vectors.
    // Members are initialised in declaration order, so the vectors must stay declared above the
    // records that take their data() pointers.
    gfx_image image{texels.data(), 4, 4};
    std::vector<gfx3d_vertex> vertices{{{-0.5, -0.5, 0}, {0, 0, -1}, 0, 0},
                                       {{0.0, 0.5, 0}, {0, 0, -1}, 2, 3},
                                       {{0.5, -0.5, 0}, {0, 0, -1}, 3, 0}};
    // The mesh's output buffer: three value-initialised entries, one for each vertex. A transform
    // that runs despite a null argument leaves its results here, where same() finds them.
    std::vector<gfx3d_tvertex> transformed = std::vector<gfx3d_tvertex>(3);
    // One triangle in both windings, so that if a draw skips one facing, the other face is still
    // there to be drawn.
    std::vector<gfx3d_face> faces{{0, 1, 2}, {0, 2, 1}};
    gfx3d_mesh mesh{3, vertices.data(), transformed.data(), 2, faces.data(), image};
    mat4 model;
    mat3 normal;
    vec3 light{0, 0, -1};
    // Ready-made inputs for the single-triangle calls. They repeat the mesh's x, y and texture
    // corners, with z = 2, which is where the model matrix moves the mesh's vertices from z = 0.
    gfx3d_tvertex a{{-0.5, -0.5, 2}, 1, 0, 0}, b{{0, 0.5, 2}, 1, 2, 3}, c{{0.5, -0.5, 2}, 1, 3, 0};

    // The order matters: the translation needs a matrix that is already set, and the normal matrix
    // is derived from the finished model. Both matrices must hold real values before the test
    // takes its copy, since same() compares them byte by byte.
    World() {
        mat4_identity(&model);
        mat4_translate(&model, {0, 0, 2});
        mat4_to_inverse_transpose_mat3(&model, &normal);
    }
    // Compares the contents that a call could write, not the pointers in image and mesh: in a
    // copied World those still point into the original's vectors. Depths are compared as bytes, so
    // 0.0 and -0.0 differ. An output buffer added to World has to be added here too, or writes to
    // it go unnoticed.
    bool same(const World& o) const {
        return px == o.px && std::memcmp(z.data(), o.z.data(), z.size() * sizeof(double)) == 0 &&
               canvas == o.canvas && texels == o.texels &&
               std::memcmp(transformed.data(), o.transformed.data(),
                           transformed.size() * sizeof(gfx3d_tvertex)) == 0 &&
               std::memcmp(&model, &o.model, sizeof model) == 0 &&
               std::memcmp(&normal, &o.normal, sizeof normal) == 0;
    }
};

// One row of the table, run as a test of its own with a fresh World.
struct NullCall {
    // Becomes the last part of the GoogleTest name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    std::function<void(World&)> call;  // may check its own results too
};

// GoogleTest finds this through argument-dependent lookup when it describes a parameter, so it has
// to stay in NullCall's namespace. Without it the parameter would be printed as a dump of its
// bytes.
void PrintTo(const NullCall& c, std::ostream* os) {
    *os << c.name;
}

// NaN is unequal to everything, itself included, so an equality check could not recognise this
// result. All three components must be NaN; a half-computed vector does not pass.
bool is_nan_vector(vec3 v) {
    return std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z);
}

// Three vertices and one face; OBJ counts vertices from 1. Users of this array pass sizeof - 1 to
// leave out the terminating zero byte.
const char kTriangleObj[] = "v -1 -1 0\nv 0 1 0\nv 1 -1 0\nf 1 2 3\n";

// Where a row passes one null, its other arguments are mostly usable ones, so the null is the
// reason that nothing happens. Rows may group several calls; the World is then compared once,
// after the last of them. An ASSERT in a lambda leaves just that lambda, so the comparison still
// runs.
const NullCall kNullCalls[] = {
    // gfx
    {"cls", [](World&) { gfx_cls(nullptr, 0); }},
    {"putpixel", [](World&) { gfx_putpixel(nullptr, 1, 1, 0); }},
    {"hline", [](World&) { gfx_hline(nullptr, 0, 639, 5, 0); }},
    {"fillrect", [](World&) { gfx_fillrect(nullptr, 0, 0, 640, 360, 0); }},
    {"line", [](World&) { gfx_line(nullptr, 0, 0, 639, 359, 0); }},
    {"rect", [](World&) { gfx_rect(nullptr, 0, 0, 640, 360, 0); }},
    {"circle", [](World&) { gfx_circle(nullptr, 320, 180, 100, 0); }},
    {"fillcircle", [](World&) { gfx_fillcircle(nullptr, 320, 180, 100, 0); }},
    {"tri", [](World&) { gfx_tri(nullptr, 0, 0, 639, 0, 320, 359, 0); }},
    {"filltri", [](World&) { gfx_filltri(nullptr, 0, 0, 639, 0, 320, 359, 0); }},
    {"loadimage_into_null", [](World&) { gfx_loadimage("no_such_picture.png", nullptr); }},
    {"loadimage_null_path",
     [](World& w) {
         // Starts out pointing at real texels, so a null pointer afterwards proves that the call
         // reset the record. The texels belong to the World's vector, so the call must drop the
         // old pointer and not free it.
         gfx_image loaded{w.texels.data(), 4, 4};
         gfx_loadimage(nullptr, &loaded);
         EXPECT_EQ(loaded.data, nullptr);
     }},
    {"free_image", [](World&) { gfx_free_image(nullptr); }},
    {"drawimage_null_frame", [](World& w) { gfx_drawimage(nullptr, &w.image, 0, 0); }},
    {"drawimage_null_image", [](World& w) { gfx_drawimage(w.px.data(), nullptr, 0, 0); }},
    {"rotateimage_null_canvas",
     [](World& w) { gfx_rotateimage(nullptr, &w.image, 96, 96, 0.5, 2.0); }},
    {"rotateimage_null_image",
     [](World& w) { gfx_rotateimage(w.canvas.data(), nullptr, 96, 96, 0.5, 2.0); }},
    {"draw_canvas_null_frame", [](World& w) { gfx_draw_canvas(nullptr, w.canvas.data(), 0, 0); }},
    {"draw_canvas_null_canvas", [](World& w) { gfx_draw_canvas(w.px.data(), nullptr, 100, 50); }},
    {"blend_spans_and_rects",
     [](World&) {
         gfx_hline_alpha(nullptr, 0, 639, 5, ~0u);
         gfx_hline_add(nullptr, 0, 639, 5, ~0u);
         gfx_fillrect_alpha(nullptr, 0, 0, 640, 360, ~0u);
         gfx_fillrect_add(nullptr, 0, 0, 640, 360, ~0u);
     }},
    {"blend_image_draws_null_frame",
     [](World& w) {
         gfx_drawimage_alpha(nullptr, &w.image, 0, 0);
         gfx_drawimage_add(nullptr, &w.image, 0, 0);
         gfx_rotateimage_alpha(nullptr, &w.image, 96, 96, 0.5, 2.0);
         gfx_rotateimage_add(nullptr, &w.image, 96, 96, 0.5, 2.0);
     }},
    {"blend_image_draws_null_image",
     [](World& w) {
         // Here the destinations are real, so a blend that went ahead without its image would show
         // in px or canvas.
         gfx_drawimage_alpha(w.px.data(), nullptr, 0, 0);
         gfx_drawimage_add(w.px.data(), nullptr, 0, 0);
         gfx_rotateimage_alpha(w.canvas.data(), nullptr, 96, 96, 0.5, 2.0);
         gfx_rotateimage_add(w.canvas.data(), nullptr, 96, 96, 0.5, 2.0);
     }},
    {"drawimage_rotated",
     [](World& w) {
         // Both values of wrap are tried with each null, so neither setting can get past the
         // checks.
         for (bool wrap : {false, true}) {
             gfx_drawimage_rotated(nullptr, &w.image, 320, 180, 0.5, 2.0, wrap);
             gfx_drawimage_rotated(w.px.data(), nullptr, 320, 180, 0.5, 2.0, wrap);
         }
     }},
    {"load_samples",
     [](World&) {
         // Nonzero to begin with, so that the zeros expected below can come from nowhere but the
         // call.
         int32_t width = 5, height = 6;
         EXPECT_EQ(gfx_load_samples(nullptr, 4, &width, &height), nullptr);
         EXPECT_EQ(width, 0);
         EXPECT_EQ(height, 0);
         // The failure path reports sizes through the same two pointers, so with both null it must
         // skip those writes and still return null.
         EXPECT_EQ(gfx_load_samples("no_such_picture.png", 4, nullptr, nullptr), nullptr);
         gfx_free_samples(nullptr);
     }},
    {"loadfont",
     [](World& w) {
         // A filled-in font, so that the null sheet and zero columns below show that a failed load
         // empties the record.
         gfx_font font{w.image, 2, 2, 32, 2};
         EXPECT_FALSE(gfx_loadfont(nullptr, 8, 8, 32, 16, &font));
         EXPECT_EQ(font.sheet.data, nullptr);
         EXPECT_EQ(font.columns, 0);
         EXPECT_FALSE(gfx_loadfont("no_such_font.png", 8, 8, 32, 16, nullptr));
         gfx_free_font(nullptr);
     }},
    {"text_null_frame",
     [](World& w) {
         // The 4 x 4 image split into 2 x 2 cells gives two columns and four cells, one for each
         // letter of "ABCD"; 65 is the character code of 'A'. The null frame is tried without a
         // font and with this one.
         const gfx_font font{w.image, 2, 2, 65, 2};
         gfx_text(nullptr, nullptr, 0, 0, "Hello\nthere", ~0u);
         gfx_text(nullptr, &font, 0, 0, "ABCD", ~0u);
     }},
    {"text_null_text", [](World& w) { gfx_text(w.px.data(), nullptr, 0, 0, nullptr, ~0u); }},
    {"save_png_null_path", [](World& w) { EXPECT_FALSE(gfx_save_png(nullptr, w.px.data())); }},
    {"save_png_null_frame", [](World&) { EXPECT_FALSE(gfx_save_png("null_frame.png", nullptr)); }},
    // gfx3d: loading and records
    {"read_mesh_null_scene",
     [](World& w) {
         // A copy, so the check below sees a write to the record itself. With a null scene the
         // record stays as it was, unlike the image and font loads above, which empty theirs.
         gfx3d_mesh m = w.mesh;
         gfx3d_read_mesh(nullptr, 0, &m);
         EXPECT_EQ(m.vertices, w.vertices.data());
     }},
    {"read_mesh_into_null",
     [](World&) {
         // A real scene is needed here, so that the null mesh is the one thing that stops the
         // read. Data in memory has no file extension, so the "obj" hint tells Assimp the format.
         const aiScene* scene =
             aiImportFileFromMemory(kTriangleObj, sizeof kTriangleObj - 1, 0, "obj");
         ASSERT_NE(scene, nullptr);
         gfx3d_read_mesh(scene, 0, nullptr);
         // The importer's caller owns the scene and has to release it.
         aiReleaseImport(scene);
     }},
    {"load_model_into_null",
     [](World&) {
         // Each capture must be ended by GetCapturedStdout before another can start, because
         // GoogleTest allows one stdout capture at a time. Reading the text ends it.
         testing::internal::CaptureStdout();
         gfx3d_load_model("no_such_model.obj", "no_such_texture.png", nullptr);
         EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
     }},
    {"load_model_null_path",
     [](World& w) {
         gfx3d_mesh m = w.mesh;
         testing::internal::CaptureStdout();
         gfx3d_load_model(nullptr, nullptr, &m);
         // A null path is reported exactly once, although the texture path is null too, and the
         // mesh record keeps its old vertices.
         EXPECT_EQ(testing::internal::GetCapturedStdout(), "obj import failed: no file name\n");
         EXPECT_EQ(m.vertices, w.vertices.data());
     }},
    {"load_meshes",
     [](World&) {
         // The result is the number of meshes loaded, so failure is 0 even though the call offers
         // room for 4.
         EXPECT_EQ(gfx3d_load_meshes(nullptr, nullptr, 4), 0);
         EXPECT_EQ(gfx3d_load_meshes("no_such_model.obj", nullptr, 4), 0);
     }},
    {"free_mesh", [](World&) { gfx3d_free_mesh(nullptr); }},
    {"import_scene_null_path",
     [](World&) {
         testing::internal::CaptureStdout();
         EXPECT_EQ(gfx3d_import_scene(nullptr, GFX3D_IMPORT_MODEL), nullptr);
         EXPECT_EQ(testing::internal::GetCapturedStdout(), "obj import failed: no file name\n");
     }},
    {"model_formats_null_is_the_default",
     [](World&) {
         // gfx3d_import_scene takes a path, so the triangle has to be a real file, with the .obj
         // extension that the format setting is tested against.
         const std::string path = testing::TempDir() + "null_formats_triangle.obj";
         std::FILE* f = std::fopen(path.c_str(), "wb");
         ASSERT_NE(f, nullptr);
         std::fwrite(kTriangleObj, 1, sizeof kTriangleObj - 1, f);
         std::fclose(f);
         testing::internal::CaptureStdout();
         // The setting belongs to no object and outlives the call. Allowing just "ply" makes the
         // .obj import fail first, which shows that the later success is due to the null argument.
         // That null call also puts the default back for the tests that follow.
         gfx3d_set_model_formats("ply");
         EXPECT_EQ(gfx3d_import_scene(path.c_str(), GFX3D_IMPORT_MODEL), nullptr);
         gfx3d_set_model_formats(nullptr);
         const aiScene* scene = gfx3d_import_scene(path.c_str(), GFX3D_IMPORT_MODEL);
         // The text is dropped, but the call is still needed to end the capture.
         testing::internal::GetCapturedStdout();
         EXPECT_NE(scene, nullptr);
         aiReleaseImport(scene);
         std::remove(path.c_str());
     }},
    {"set_texture",
     [](World& w) {
         gfx3d_set_texture(nullptr, &w.image);
         gfx3d_mesh m = w.mesh;
         // A null image means no texture: the record's texture is emptied instead of being left
         // alone, and the geometry stays.
         gfx3d_set_texture(&m, nullptr);
         EXPECT_EQ(m.texture.data, nullptr);
         EXPECT_EQ(m.texture.width, 0);
         EXPECT_EQ(m.vertices, w.vertices.data());
     }},
    {"mesh_alloc_and_shapes",
     [](World&) {
         // Counts and sizes are all usable, so the null mesh is what makes each of these return
         // false.
         EXPECT_FALSE(gfx3d_mesh_alloc(nullptr, 3, 1));
         EXPECT_FALSE(gfx3d_mesh_cube(nullptr, 1.0));
         EXPECT_FALSE(gfx3d_mesh_sphere(nullptr, 1.0, 8, 4));
         EXPECT_FALSE(gfx3d_mesh_torus(nullptr, 1.0, 0.25, 8, 6));
         EXPECT_FALSE(gfx3d_mesh_plane(nullptr, 1.0, 1.0, 2, 2));
     }},
    // gfx3d: depth buffer and transforms
    {"clear_zbuffer", [](World&) { gfx3d_clear_zbuffer(nullptr); }},
    {"track_and_untrack",
     [](World&) {
         gfx3d_track_zbuffer(nullptr);
         gfx3d_untrack_zbuffer(nullptr);
     }},
    {"transform_gouraud_null_mesh",
     [](World& w) { gfx3d_transform_vertices_gouraud(nullptr, &w.model, &w.normal, &w.light); }},
    {"transform_gouraud_null_model",
     [](World& w) { gfx3d_transform_vertices_gouraud(&w.mesh, nullptr, &w.normal, &w.light); }},
    {"transform_gouraud_null_normal",
     [](World& w) { gfx3d_transform_vertices_gouraud(&w.mesh, &w.model, nullptr, &w.light); }},
    {"transform_gouraud_null_light",
     [](World& w) { gfx3d_transform_vertices_gouraud(&w.mesh, &w.model, &w.normal, nullptr); }},
    {"transform_flat_null_mesh",
     [](World& w) { gfx3d_transform_vertices_flat(nullptr, &w.model); }},
    {"transform_flat_null_model",
     [](World& w) { gfx3d_transform_vertices_flat(&w.mesh, nullptr); }},
    // gfx3d: triangles and meshes
    {"gouraud_tri_null_frame",
     [](World& w) { gfx3d_gouraud_tri(nullptr, w.z.data(), w.a, w.b, w.c, ~0u); }},
    {"gouraud_tri_null_depth",
     [](World& w) { gfx3d_gouraud_tri(w.px.data(), nullptr, w.a, w.b, w.c, ~0u); }},
    {"gouraud_tex_tri_null_frame",
     [](World& w) { gfx3d_gouraud_tex_tri(nullptr, w.z.data(), &w.image, w.a, w.b, w.c); }},
    {"gouraud_tex_tri_null_depth",
     [](World& w) { gfx3d_gouraud_tex_tri(w.px.data(), nullptr, &w.image, w.a, w.b, w.c); }},
    {"gouraud_tex_tri_null_texture",
     [](World& w) { gfx3d_gouraud_tex_tri(w.px.data(), w.z.data(), nullptr, w.a, w.b, w.c); }},
    {"flat_tri_null_frame",
     [](World& w) {
         gfx3d_flat_tri(nullptr, w.z.data(), w.a.projected, w.b.projected, w.c.projected, ~0u);
     }},
    {"flat_tri_null_depth",
     [](World& w) {
         gfx3d_flat_tri(w.px.data(), nullptr, w.a.projected, w.b.projected, w.c.projected, ~0u);
     }},
    {"gouraud_mesh_null_frame",
     [](World& w) {
         // The mesh record points at the World's transformed vertices, so a draw that transforms
         // them before noticing the null frame is caught as well as one that writes depths.
         gfx3d_gouraud_mesh(nullptr, w.z.data(), w.mesh, &w.model, &w.normal, w.light, ~0u);
     }},
    {"gouraud_mesh_null_depth",
     [](World& w) {
         gfx3d_gouraud_mesh(w.px.data(), nullptr, w.mesh, &w.model, &w.normal, w.light, ~0u);
     }},
    {"gouraud_mesh_null_model",
     [](World& w) {
         gfx3d_gouraud_mesh(w.px.data(), w.z.data(), w.mesh, nullptr, &w.normal, w.light, ~0u);
     }},
    {"gouraud_mesh_null_normal",
     [](World& w) {
         gfx3d_gouraud_mesh(w.px.data(), w.z.data(), w.mesh, &w.model, nullptr, w.light, ~0u);
     }},
    {"gouraud_tex_mesh_null_model",
     [](World& w) {
         gfx3d_gouraud_tex_mesh(w.px.data(), w.z.data(), w.mesh, nullptr, &w.normal, w.light);
     }},
    {"gouraud_tex_mesh_null_normal",
     [](World& w) {
         gfx3d_gouraud_tex_mesh(w.px.data(), w.z.data(), w.mesh, &w.model, nullptr, w.light);
     }},
    {"gouraud_tex_mesh_null_depth",
     [](World& w) {
         gfx3d_gouraud_tex_mesh(w.px.data(), nullptr, w.mesh, &w.model, &w.normal, w.light);
     }},
    {"flat_mesh_null_model",
     [](World& w) { gfx3d_flat_mesh(w.px.data(), w.z.data(), w.mesh, nullptr, ~0u); }},
    {"flat_mesh_null_frame",
     [](World& w) { gfx3d_flat_mesh(nullptr, w.z.data(), w.mesh, &w.model, ~0u); }},
    {"point_mesh_null_depth",
     [](World& w) { gfx3d_point_mesh(w.px.data(), nullptr, w.mesh, &w.model, ~0u); }},
    {"point_mesh_null_model",
     [](World& w) { gfx3d_point_mesh(w.px.data(), w.z.data(), w.mesh, nullptr, ~0u); }},
    {"starfield_null_frame",
     [](World& w) { gfx3d_point_mesh_starfield(nullptr, w.z.data(), w.mesh, &w.model, ~0u, 5); }},
    {"starfield_null_model",
     [](World& w) {
         gfx3d_point_mesh_starfield(w.px.data(), w.z.data(), w.mesh, nullptr, ~0u, 5);
     }},
    {"gouraud_mesh_clipped",
     [](World& w) {
         // Fixes the mesh, light, colour and the final 0.1, leaving the four pointers free. Each
         // call below nulls a different one, and the remaining buffers are real, so a partial draw
         // shows.
         const auto draw = [&](uint32_t* dest, double* z, const mat4* model, const mat3* normal) {
             gfx3d_gouraud_mesh_clipped(dest, z, w.mesh, model, normal, w.light, ~0u, 0.1);
         };
         draw(nullptr, w.z.data(), &w.model, &w.normal);
         draw(w.px.data(), nullptr, &w.model, &w.normal);
         draw(w.px.data(), w.z.data(), nullptr, &w.normal);
         draw(w.px.data(), w.z.data(), &w.model, nullptr);
     }},
    {"gouraud_tex_mesh_clipped",
     [](World& w) {
         const auto draw = [&](uint32_t* dest, double* z, const mat4* model, const mat3* normal) {
             gfx3d_gouraud_tex_mesh_clipped(dest, z, w.mesh, model, normal, w.light, 0.1);
         };
         draw(nullptr, w.z.data(), &w.model, &w.normal);
         draw(w.px.data(), nullptr, &w.model, &w.normal);
         draw(w.px.data(), w.z.data(), nullptr, &w.normal);
         draw(w.px.data(), w.z.data(), &w.model, nullptr);
     }},
    {"flat_mesh_clipped",
     [](World& w) {
         // Flat drawing takes no normal matrix, so three nulls cover its pointers.
         gfx3d_flat_mesh_clipped(nullptr, w.z.data(), w.mesh, &w.model, ~0u, 0.1);
         gfx3d_flat_mesh_clipped(w.px.data(), nullptr, w.mesh, &w.model, ~0u, 0.1);
         gfx3d_flat_mesh_clipped(w.px.data(), w.z.data(), w.mesh, nullptr, ~0u, 0.1);
     }},
    // matrix
    {"matrix_writers",
     [](World& w) {
         mat4_identity(nullptr);
         mat4_ortho(nullptr, -1, 1, -1, 1, 0.1, 10);
         mat4_mul(nullptr, &w.model, &w.model);
         // The destination is the World's own model, so a product that clears or partly fills its
         // output before checking both inputs changes it and fails the comparison.
         mat4_mul(&w.model, nullptr, &w.model);
         mat4_mul(&w.model, &w.model, nullptr);
         mat3_mul(nullptr, &w.normal, &w.normal);
         mat3_mul(&w.normal, nullptr, &w.normal);
         mat3_mul(&w.normal, &w.normal, nullptr);
         mat4_rotate_x(nullptr, 1);
         mat4_rotate_y(nullptr, 1);
         mat4_rotate_z(nullptr, 1);
         mat4_translate(nullptr, {1, 2, 3});
         mat4_scale(nullptr, 2);
         // The normal matrix is the output here and must keep its value when there is no model to
         // derive it from.
         mat4_to_inverse_transpose_mat3(nullptr, &w.normal);
         mat4_to_inverse_transpose_mat3(&w.model, nullptr);
         mat4_look_at(nullptr, {0, 0, -1}, {0, 0, 0}, {0, 1, 0});
         mat4_zoom(nullptr, 2);
     }},
    {"matrix_products",
     [](World&) {
         // These return their result by value, so there is no output to leave alone; a null matrix
         // is answered with NaN in all three components.
         EXPECT_TRUE(is_nan_vector(mat4_mul_vec3({1, 2, 3}, nullptr)));
         EXPECT_TRUE(is_nan_vector(mat3_mul_vec3({1, 2, 3}, nullptr)));
     }},
    {"matrix_print",
     [](World&) {
         testing::internal::CaptureStdout();
         mat4_print(nullptr);
         EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
     }},
    // video
    {"video_open_into_null",
     [](World&) {
         testing::internal::CaptureStdout();
         video_open("no_such_video.mpg", nullptr);
         EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
     }},
    {"video_open_null_path",
     [](World&) {
         // The null path must leave plm null, so that the player reads as having no video.
         video_player player;
         testing::internal::CaptureStdout();
         video_open(nullptr, &player);
         EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not load video\n");
         EXPECT_EQ(player.plm, nullptr);
     }},
    {"video_frame_and_close",
     [](World& w) {
         video_frame(nullptr, reinterpret_cast<uint8_t*>(w.canvas.data()), 100);
         // No video has been opened in this player, so this call combines an empty player with a
         // null pixel buffer.
         video_player player;
         video_frame(&player, nullptr, 100);
         video_close(nullptr);
     }},
    // bands
    {"bands",
     [](World&) {
         gfx_bands_get_split(nullptr, nullptr);
         // A live pool lets the null split and null draw arguments be tested on their own, apart
         // from the null pool.
         gfx_bands* pool = gfx_bands_create(2);
         gfx_bands_get_split(pool, nullptr);
         gfx_bands_draw(pool, nullptr, nullptr);
         gfx_bands_set_split(nullptr, nullptr);
         gfx_bands_set_active(nullptr, 2);
         // A null pool counts as a single band, both active and in total, while binding its
         // threads reports failure.
         EXPECT_EQ(gfx_bands_active(nullptr), 1);
         EXPECT_FALSE(gfx_bands_bind_threads(nullptr));
         EXPECT_EQ(gfx_bands_count(nullptr), 1);
         // The real pool has to be destroyed here because nothing else owns it; the null destroy
         // after it must do nothing.
         gfx_bands_destroy(pool);
         gfx_bands_destroy(nullptr);
     }},
};

class NullPointers : public testing::TestWithParam<NullCall> {};

// The copy is taken after construction and before the call, so any difference comes from the call.
// Copying duplicates the vectors' contents, while the image and mesh pointers in the copy still
// lead into w; the comparison therefore works on the vectors.
TEST_P(NullPointers, DoNothingAndWriteNothingElse) {
    World w;
    const World before = w;
    GetParam().call(w);
    EXPECT_TRUE(w.same(before));
}

// Makes one test for each row and names it after the row instead of by its index.
INSTANTIATE_TEST_SUITE_P(PublicApi, NullPointers, testing::ValuesIn(kNullCalls),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
