// SPDX-License-Identifier: Zlib
// gfx3d: the 3D software renderer.
//
// Conventions
// - View space: the viewer at the origin looking along +z, x to the right, y up. The model
//   matrix maps model space straight into view space; a camera is a view matrix composed on its
//   left (mat4_look_at, and mat4_zoom for the field of view, in matrix.h).
// - Screen mapping: column = 320 + 180 * projected.x, row = 320 - 180 * projected.y, truncated
//   toward zero. The Gouraud transform projects with twice the focal length of the flat one:
//     Gouraud: column 320 + 360 x/z, row 140 - 360 y/z, depth 2z
//     flat:    column 320 + 180 x/z, row 140 - 180 y/z, depth z      (x, y, z in view space)
// - The mesh renderers below do not clip against a near plane (the *_clipped ones further down
//   do). Behind the viewer (z < 0) the Gouraud transforms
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
// - Null pointers: a call with a null frame buffer, depth buffer, mesh record, matrix, light or
//   texture draws, transforms or loads nothing; gfx3d_free_mesh, gfx3d_track_zbuffer and
//   gfx3d_untrack_zbuffer ignore null; a null path fails as each loader says below.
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

// Texel coordinates before scaling to a texture: s from 0 (left column) to 1 (one past the right
// column), t from 0 (one past the bottom row) to 1 (top row), as model files give them.
struct gfx3d_texcoord {
    float s, t;
};

// A mesh: vertex_count entries in each of vertices, transformed_vertices (and texcoords, when
// present), face_count entries in faces. Every renderer draws nothing for a record whose
// vertices, transformed_vertices or faces array is missing (null), and skips every face with an
// index outside 0 .. vertex_count - 1; the renderers never read past the counts. Records made
// by gfx3d_mesh_alloc, the shape builders and the loaders have every array they need.
struct gfx3d_mesh {
    uint32_t vertex_count = 0;
    gfx3d_vertex* vertices = nullptr;
    gfx3d_tvertex* transformed_vertices = nullptr;
    uint32_t face_count = 0;
    gfx3d_face* faces = nullptr;
    gfx_image texture;  // all zero when the mesh has none
    // Each vertex's unscaled texel coordinates, kept so that gfx3d_set_texture can scale them to
    // another texture; null when the mesh has none (its u and v then stay as they are). The
    // loaders and gfx3d_mesh_alloc place them in the vertices' allocation, after the vertices:
    // freeing vertices frees them, and they are never freed on their own.
    gfx3d_texcoord* texcoords = nullptr;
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
// Frees the arrays the loaders, gfx3d_mesh_alloc and the shape builders allocated and empties
// the record except its texture, which may be shared with other meshes or be the caller's
// (gfx_free_image releases a loaded one). An empty record, or one freed before, is left as it
// is; never free a second copy of a freed record.
void gfx3d_free_mesh(gfx3d_mesh* mesh);

// Gives the mesh `texture` (a copy of the record: the pixels stay the caller's; null: no
// texture) and scales its texel coordinates to it exactly as loading with that texture in
// mesh->texture would have: u = width * s and v = height * (1 - t), in single precision,
// truncated toward zero (NaN or beyond the int32 range: -2147483648). A mesh without texcoords
// keeps its u and v.
void gfx3d_set_texture(gfx3d_mesh* mesh, const gfx_image* texture);

// ---- Meshes from arrays and shapes -------------------------------------------------------------
// Allocates every array of the record for vertex_count vertices and face_count faces, all
// zeroed: vertices, transformed_vertices, texcoords and faces (an array of 0 elements is null).
// The counts are set; the texture is kept. Returns false, the record untouched, for a negative
// count or when an allocation fails. Arrays the record held before are not freed.
bool gfx3d_mesh_alloc(gfx3d_mesh* mesh, int vertex_count, int face_count);

// Shapes centred on the model-space origin, built on gfx3d_mesh_alloc: positions, unit normals
// pointing outwards, texcoords (each face of the cube and the whole of the other shapes cover
// the texture once) scaled to the texture the record holds, and faces wound as the renderers'
// front faces: a face seen from outside runs clockwise on screen. Sizes must be finite and
// above 0, the subdivisions within the limits given; otherwise, or when an allocation fails,
// they return false and leave the record untouched. Seam vertices repeat a position with other
// texcoords; faces meeting there use copies of the same position, bit for bit.
// A cube of edge `size`: 24 vertices (4 per side, each side with its own normal), 12 faces.
bool gfx3d_mesh_cube(gfx3d_mesh* mesh, double size);
// A UV sphere: `segments` (3..1024) around the y axis, `rings` (2..1024) from pole (+y) to
// pole; (segments + 1) * (rings + 1) vertices, 2 * segments * (rings - 1) faces (one triangle
// per segment at each pole).
bool gfx3d_mesh_sphere(gfx3d_mesh* mesh, double radius, int segments, int rings);
// A torus around the y axis: the tube's centre circle of radius `major` in the x-z plane, the
// tube of radius `minor` (below major); `segments` (3..1024) around y, `sides` (3..1024) around
// the tube; (segments + 1) * (sides + 1) vertices, 2 * segments * sides faces.
bool gfx3d_mesh_torus(gfx3d_mesh* mesh, double major, double minor, int segments, int sides);
// A plane in the x-z plane (y = 0) facing +y, `width` along x and `depth` along z, divided into
// columns x rows squares (1..1024 each); (columns + 1) * (rows + 1) vertices, 2 * columns * rows
// faces. It is seen from above only: from below every face is culled.
bool gfx3d_mesh_plane(gfx3d_mesh* mesh, double width, double depth, int columns, int rows);

// ---- Depth buffer and transforms -------------------------------------------------------------
void gfx3d_clear_zbuffer(double* zbuffer);  // all 230,400 entries = 100000.0
// Dirty-row clears for a depth buffer that only the engine's triangles and meshes write: while
// a buffer is tracked, gfx3d_clear_zbuffer rewrites only the columns of each row that those
// draws may have reached since the row was last cleared, with the same result as a full clear
// (the first clear after tracking starts is a full one). Up to 4 buffers at a time, always
// passed by the same pointer; an untracked buffer, or one written any other way, needs full
// clears. Switch tracking on and off outside a banded draw (inside one both calls are ignored),
// on the thread that draws with the buffer; other threads may draw into other buffers
// meanwhile. Untrack a buffer before its memory is freed: tracking follows the address. As a
// safeguard a tracked clear checks, on every row, one entry that it would otherwise skip, and
// clears the row whole when that entry is not 100000.0, so a new buffer at the address of a
// freed one is cleared whole on every row where it holds anything else there.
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

// ---- Meshes clipped at a near plane ------------------------------------------------------------
// The Gouraud, textured and flat mesh renderers with their projections, light, culling and
// fills, for geometry around the viewer: each face is clipped in view space to z >= near before
// it is projected, so that what lies behind the near plane is dropped rather than mirrored.
// - A face with every corner at z >= near and within 32,767 pixels of the frame is drawn exactly
//   as the unclipped renderers draw it: the same pixels and depths, bit for bit.
// - Any other face is clipped as a polygon at the near plane and at the four planes through the
//   viewer that bound the screen 8,000 pixels beyond the frame (so its corners stay within the
//   walker's range), then drawn as a fan of triangles from its topmost corner on screen (the
//   leftmost of two), in the face's own winding. A cut corner's view position, light intensity
//   and texel coordinates (rounded to the nearest texel, halves up) are interpolated linearly in
//   view space along the cut edge, from its kept end, so that two faces sharing the edge cut it
//   at the same point.
// - The light is computed at each vertex's true position, which for z > 0 is the unclipped
//   Gouraud transform's result (that transform mirrors z behind the viewer).
// near must be finite and above 0 (0.05 to 0.5 suit scenes of a few units); otherwise nothing
// is drawn. Vertices are transformed into scratch memory of the calling thread: the record's
// transformed_vertices are neither read nor written, but must exist, as for every renderer.
void gfx3d_gouraud_mesh_clipped(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                                const mat3* normal, vec3 light, uint32_t colour, double near);
void gfx3d_gouraud_tex_mesh_clipped(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh,
                                    const mat4* model, const mat3* normal, vec3 light, double near);
void gfx3d_flat_mesh_clipped(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                             uint32_t colour, double near);

// ---- Points (dots through gfx_fillcircle; depth buffer read, never written) -------------------
void gfx3d_point_mesh(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                      uint32_t colour);
// Slides every vertex along model z by time / 1000 and wraps it into one unit, then as above.
void gfx3d_point_mesh_starfield(uint32_t* dest, double* zbuffer, gfx3d_mesh mesh, const mat4* model,
                                uint32_t colour, uint32_t time);
