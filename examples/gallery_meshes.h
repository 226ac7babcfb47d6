// Meshes the gallery builds in code. Arrays are allocated once and live for the whole run.
#pragma once

#include <marzipan/gfx3d.h>

constexpr int GALLERY_SHADES = 8;

// A mesh plus GALLERY_SHADES views of it that share its vertex arrays and split its faces by
// how much light they catch. Drawing every view flat in its own colour, darkest first, gives a
// lit, faceted look from the unlit flat renderer.
struct shaded_mesh {
    gfx3d_mesh whole;
    gfx3d_mesh shade[GALLERY_SHADES];
};

// A torus around the z axis (ring radius R, tube radius r), faces wound to face outwards.
void build_torus(shaded_mesh* torus, double R, double r, int around, int tube);
// Sorts the faces into shades for this model matrix: shade k takes the faces whose view-space
// normal n gives max(0, n . to_light) in [k, k + 1) / GALLERY_SHADES.
void sort_faces_by_light(shaded_mesh* mesh, const mat4* model, vec3 to_light);
// count points spread evenly over a sphere of the given radius (a Fibonacci lattice).
void build_point_sphere(gfx3d_mesh* mesh, int count, double radius);
// count points with x and y uniform in [-1, 1) and z in [0, 1): one slab of a starfield.
void build_star_slab(gfx3d_mesh* mesh, int count, uint32_t seed);
