// The meshes the 3D cases draw: procedural torus-knot tubes with the triangle counts of the
// standard dragons (47,794 and 202,520), made here so that every case runs on a fresh clone,
// and the standard meshes themselves where the bench mesh directory holds them: $BENCH_MESH_DIR,
// or else the build's MARZIPAN_BENCH_MESH_DIR; neither set, there is none.
#pragma once

#include <string>

#include <marzipan/gfx3d.h>

struct bench_mesh {
    gfx3d_mesh mesh;    // texel coordinates refer to a 256 x 256 texture
    double height = 0;  // extent along y in model units
    bool loaded = false;
};

// A (2, 3) torus knot tube of 2 * along * around triangles, front faces clockwise on screen.
// Built once per shape and kept for the run.
const bench_mesh& knot_mesh(int along, int around);
// A standard mesh imported with the demo's flags, or an unloaded record when the file is absent.
// Imported once per file and kept for the run.
const bench_mesh& standard_mesh(const std::string& file);
// Whether the bench mesh directory holds `file` (false when there is no such directory).
bool standard_mesh_exists(const std::string& file);

// The two sizes of the dragons: 2 * 1039 * 23 = 47,794 and 2 * 1660 * 61 = 202,520 triangles.
inline const bench_mesh& knot48k() {
    return knot_mesh(1039, 23);
}
inline const bench_mesh& knot202k() {
    return knot_mesh(1660, 61);
}
