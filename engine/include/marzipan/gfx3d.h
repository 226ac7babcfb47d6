// gfx3d: the 3D software renderer.
//
// Conventions
// - View space: the viewer at the origin looking along +z, x to the right, y up. The model
//   matrix maps model space straight into view space; there is no camera matrix.
// - Screen mapping: column = 320 + 180 * projected.x, row = 320 - 180 * projected.y, truncated
//   toward zero. The Gouraud transform projects with twice the focal length of the flat one.
// - Depth buffer: 640 x 360 doubles indexed like the frame buffer, smaller is nearer, cleared to
//   100000.0. Depth tests are strict: a pixel is written only where the stored depth is greater.
// - Triangle edges and texel coordinates step in 16.16 fixed point (signed 32-bit), geometry,
//   depth and light in double; double-to-int conversions truncate toward zero.
// - Back faces: a triangle whose projected corners run counter-clockwise on screen is culled.
// - Colours are 0xRRGGBBAA. Gouraud and textured fills scale red, green and blue by the light
//   (channel * h >> 8, h = 255 * intensity truncated, at most 255; a NaN or negative intensity
//   gives 0) and write alpha 0; flat and point fills store the colour unchanged.
// - Frame buffer and depth buffer are written only inside their 640 x 360 frames, whatever the
//   input: triangles with non-finite corners or screen positions beyond +-32,767 are skipped,
//   texel fetches are clamped into the texture, a texture without pixels draws nothing.
// - Meshes are passed by value; copies share the arrays. transformed_vertices is scratch space
//   overwritten by every draw of the mesh (not inside a draw of several bands: bands.h).
// - Everything draws only on the rows of the calling thread's band (bands.h), by default the
//   whole frame; the depth buffer is cleared and written on those rows alone.
#pragma once

#include <cstdint>

#include <marzipan/gfx.h>
#include <marzipan/matrix.h>

struct aiScene;

constexpr double GFX3D_DEPTH_CLEAR = 100000.0;

struct gfx3d_vertex {
    vec3 position;  // model space
    vec3 normal;    // as imported, not normalised
    int32_t u;      // texel column
    int32_t v;      // texel row, counted from the top
};

struct gfx3d_tvertex {
    vec3 projected;    // x, y: projected coordinates; z: depth, smaller is nearer
    double intensity;  // light factor >= 0 (Gouraud transform only)
    int32_t u;
    int32_t v;
};

struct gfx3d_face {
    uint32_t a, b, c;  // indices into vertices / transformed_vertices
};

struct gfx3d_mesh {
    uint32_t vertex_count;
    gfx3d_vertex* vertices;
    gfx3d_tvertex* transformed_vertices;
    uint32_t face_count;
    gfx3d_face* faces;
    gfx_image texture;  // all zero when the mesh has none
};

// ---- Loading ---------------------------------------------------------------------------------
// Copies mesh mesh_index of an imported scene (positions and normals with z negated, texel
// coordinates scaled by the texture already in mesh->texture). An index outside the scene leaves
// the record untouched. Allocation failures print one line and leave that count at 0.
void gfx3d_read_mesh(const aiScene* scene, int mesh_index, gfx3d_mesh* mesh);
// Loads texture_path (if not null) into mesh->texture, imports model_path without winding flip
// and reads its mesh 0; prints "obj import failed: ..." when the import fails.
void gfx3d_load_model(const char* model_path, const char* texture_path, gfx3d_mesh* mesh);

// ---- Depth buffer and transforms -------------------------------------------------------------
void gfx3d_clear_zbuffer(double* zbuffer);  // all 230,400 entries = 100000.0
// Dirty-row clears for a depth buffer that only the engine's triangles and meshes write: while
// a buffer is tracked, gfx3d_clear_zbuffer rewrites only the columns of each row that those
// draws may have reached since the row was last cleared, with the same result as a full clear
// (the first clear after tracking starts is a full one). Up to 4 buffers at a time, always
// passed by the same pointer; an untracked buffer, or one written any other way, needs full
// clears. Switch tracking on and off outside a banded draw.
void gfx3d_track_zbuffer(double* zbuffer);
void gfx3d_untrack_zbuffer(double* zbuffer);
// Projects and lights every vertex into transformed_vertices (point light at `light`, in view
// space with x and y divided by 8).
void gfx3d_transform_vertices_gouraud(gfx3d_mesh* mesh, const mat4* model, const mat3* normal,
                                      const vec3* light);
// Projects every vertex with the flat transform; intensity is left as it was.
void gfx3d_transform_vertices_flat(gfx3d_mesh* mesh, const mat4* model);

// ---- Gouraud (lit, one colour) ---------------------------------------------------------------
void gfx3d_gouraud_mesh(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                        const mat3* normal, vec3 light, uint32_t colour);
void gfx3d_gouraud_tri(uint32_t* dest, double* zbuffer, gfx3d_tvertex a, gfx3d_tvertex b,
                       gfx3d_tvertex c, uint32_t colour);

// ---- Textured Gouraud (lit, colour from mesh.texture) -----------------------------------------
void gfx3d_gouraud_tex_mesh(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                            const mat3* normal, vec3 light);
void gfx3d_gouraud_tex_tri(uint32_t* dest, double* zbuffer, const gfx_image* texture,
                           gfx3d_tvertex a, gfx3d_tvertex b, gfx3d_tvertex c);

// ---- Flat (unlit, one colour stored whole) ---------------------------------------------------
void gfx3d_flat_mesh(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                     uint32_t colour);
void gfx3d_flat_tri(uint32_t* dest, double* zbuffer, vec3 a, vec3 b, vec3 c, uint32_t colour);

// ---- Points (dots through gfx_fillcircle; depth buffer read, never written) -------------------
void gfx3d_point_mesh(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                      uint32_t colour);
// Slides every vertex along model z by time / 1000 and wraps it into one unit, then as above.
void gfx3d_point_mesh_starfield(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh,
                                const mat4* model, uint32_t colour, uint32_t time);
