// Meshes the gallery builds in code. Arrays are allocated once and live for the whole run.
#pragma once

#include "gfx3d.h"

constexpr int GALLERY_TORUS_COLOURS = 4;

// A torus around the z axis (ring radius R, tube radius r), split into GALLERY_TORUS_COLOURS
// meshes that share one vertex array: face (i, j) of the grid goes to mesh (i + 2j) % colours,
// so drawing each mesh flat in its own colour gives a chequered ring.
void build_torus(gfx3d_mesh parts[GALLERY_TORUS_COLOURS], double R, double r, int around,
                 int tube);
// count points spread evenly over a sphere of the given radius (a Fibonacci lattice).
void build_point_sphere(gfx3d_mesh* mesh, int count, double radius);
// count points with x and y uniform in [-1, 1) and z in [0, 1): one slab of a starfield.
void build_star_slab(gfx3d_mesh* mesh, int count, uint32_t seed);
