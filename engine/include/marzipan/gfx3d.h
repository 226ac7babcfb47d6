// gfx3d: the 3D software renderer.
//
// Conventions
// - View space: the viewer at the origin looking along +z, x to the right, y up. The model
//   matrix maps model space straight into view space; there is no camera matrix.
// - Screen mapping: column = 320 + 180 * projected.x, row = 320 - 180 * projected.y, truncated
//   toward zero. The Gouraud transform projects with twice the focal length of the flat one:
//     Gouraud: column 320 + 360 x/z, row 140 - 360 y/z, depth 2z
//     flat:    column 320 + 180 x/z, row 140 - 180 y/z, depth z      (x, y, z in view space)
// - Nothing clips against a near plane. Behind the viewer (z < 0) the Gouraud transforms
//   (gouraud and gouraud_tex meshes) take the absolute depth, |z|, for projection and light
//   alike: geometry behind the viewer is drawn mirrored in front of it, as if at (x, y, -z).
//   The flat and point transforms divide by the negative z as it is: a vertex behind the viewer
//   lands mirrored through the centre (column 320, row 140) with a negative depth, nearer than
//   anything in front of the viewer; point meshes draw no dot at a depth of 0.5 or less. At
//   z = 0 the projection is not finite and the triangle is skipped. Keep drawn meshes at z > 0.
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
// - Big triangles: one whose corners lie within +-32,767 but more than 32,767 pixels apart
//   (across or down) is clipped, from its corners in row order, to a guard band: columns
//   -16,000..16,639 and rows -16,000..16,359, left, right, top, bottom edge in turn (one
//   Sutherland-Hodgman pass each). The polygon left is drawn as a fan of triangles from its
//   topmost corner (the leftmost of two), each walked like any other. A new corner lies on the
//   band's edge; its other coordinate is rounded to the nearest pixel (halves up), its depth,
//   light and texel values (rounded likewise) are interpolated along the cut edge, taken from
//   its end with the smaller column (then row). Inside the frame the pieces cover the whole
//   triangle, without gaps between them. Every other triangle is drawn as one walk.
// - Meshes are passed by value; copies share the arrays. transformed_vertices is scratch space
//   overwritten by every draw of the mesh (not inside a draw of several bands: bands.h).
// - A record declared without an initialiser is empty (counts 0, null pointers, no texture) and
//   draws nothing; so is a record a failed load left alone. The loaders allocate the arrays,
//   gfx3d_free_mesh releases them; loading into a record that holds arrays does not free them.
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
    uint32_t vertex_count = 0;
    gfx3d_vertex* vertices = nullptr;
    gfx3d_tvertex* transformed_vertices = nullptr;
    uint32_t face_count = 0;
    gfx3d_face* faces = nullptr;
    gfx_image texture;  // all zero when the mesh has none
};

// assimp post-processing flags (the values of assimp's aiProcess_ constants) and the two sets
// the loaders use. The renderer culls faces that run counter-clockwise on screen, and reading a
// mesh negates z, so a file with the usual counter-clockwise front faces needs its winding
// flipped: GFX3D_IMPORT_SCENE does that, GFX3D_IMPORT_MODEL keeps the file's own order.
constexpr unsigned GFX3D_IMPORT_CALC_TANGENT_SPACE = 0x1;
constexpr unsigned GFX3D_IMPORT_JOIN_IDENTICAL_VERTICES = 0x2;
constexpr unsigned GFX3D_IMPORT_TRIANGULATE = 0x8;
constexpr unsigned GFX3D_IMPORT_GEN_SMOOTH_NORMALS = 0x40;
constexpr unsigned GFX3D_IMPORT_SORT_BY_PTYPE = 0x8000;
constexpr unsigned GFX3D_IMPORT_FLIP_WINDING_ORDER = 0x1000000;
constexpr unsigned GFX3D_IMPORT_MODEL =  // 32843, gfx3d_load_model
    GFX3D_IMPORT_CALC_TANGENT_SPACE | GFX3D_IMPORT_JOIN_IDENTICAL_VERTICES |
    GFX3D_IMPORT_TRIANGULATE | GFX3D_IMPORT_GEN_SMOOTH_NORMALS | GFX3D_IMPORT_SORT_BY_PTYPE;
constexpr unsigned GFX3D_IMPORT_SCENE =  // 16810059, gfx3d_load_meshes and the demo's scenes
    GFX3D_IMPORT_MODEL | GFX3D_IMPORT_FLIP_WINDING_ORDER;

// ---- Loading ---------------------------------------------------------------------------------
// Model files are imported within a budget that grows with their size. Only the formats listed
// are imported: a space-separated list of assimp's file extensions ("obj ply"), or "*" for every
// importer assimp has. The default is GFX3D_MODEL_FORMATS_DEFAULT, Wavefront OBJ alone, the
// format whose importer is fuzzed with the engine and whose memory and time follow the file's
// size; other importers trust the counts a file declares (a 309-byte OFF file asks for gigabytes,
// then aborts the process). A file no listed importer reads fails its import. The file is read
// first and post-processed only when that work is estimated within 2^24 steps (about 0.2 s) and
// 256 more per vertex and face corner: polygons of thousands of corners and thousands of
// vertices crowded into one place, whose preparation grows with the square of their number, are
// refused ("the model would take too long to prepare"). Only regular files
// are read, the model and every file it names (an OBJ's material library), each opened without
// blocking. Setting the formats is meant for start-up, before any import.
constexpr const char* GFX3D_MODEL_FORMATS_DEFAULT = "obj";
void gfx3d_set_model_formats(const char* extensions);  // null: back to the default
// Imports model_path with `flags` (GFX3D_IMPORT_*) within the limits above. Returns the scene,
// to be released with aiReleaseImport, or prints "obj import failed: REASON\n" and returns null
// (a null model_path fails the same way). The loaders below import through it.
const aiScene* gfx3d_import_scene(const char* model_path, unsigned flags);
// Copies mesh mesh_index of an imported scene (positions and normals with z negated, texel
// coordinates scaled by the texture already in mesh->texture). An index outside the scene leaves
// the record untouched. Allocation failures print one line and leave that count at 0.
void gfx3d_read_mesh(const aiScene* scene, int mesh_index, gfx3d_mesh* mesh);
// Loads texture_path (if not null) into mesh->texture, imports model_path with
// GFX3D_IMPORT_MODEL (the file's own winding) and reads its mesh 0; prints "obj import failed:
// ..." when the import fails (a null model_path fails the same way) and leaves the mesh's arrays
// as they were.
void gfx3d_load_model(const char* model_path, const char* texture_path, gfx3d_mesh* mesh);
// Imports model_path with GFX3D_IMPORT_SCENE and reads its meshes, in file order, into
// meshes[0..n-1], n the smaller of the file's mesh count and max_meshes; each record's texture
// scales its texel coordinates as in gfx3d_read_mesh. Returns n. On an import failure prints
// "obj import failed: ..." and returns 0, the records untouched; with no path, no records or
// max_meshes < 1 it returns 0 and prints nothing.
int gfx3d_load_meshes(const char* model_path, gfx3d_mesh* meshes, int max_meshes);
// Frees the arrays the loaders allocated and empties the record except its texture, which may be
// shared with other meshes or be the caller's (gfx_free_image releases a loaded one). An empty
// record, or one freed before, is left as it is; never free a second copy of a freed record.
void gfx3d_free_mesh(gfx3d_mesh* mesh);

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
// space with x and y divided by 8). Both transforms leave a record without its vertices or
// transformed_vertices array untouched.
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
void gfx3d_point_mesh_starfield(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                                uint32_t colour, uint32_t time);
