// Surface primitives for the models: surfaces of revolution, ellipsoids, swept tubes and
// rounded boxes. Every closed primitive comes out facing outward with smooth normals.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "mesh.h"

constexpr double kPi = 3.14159265358979323846;

// Revolves a profile of (radius, height) points about the y axis; rows follow the profile.
// A radius of 0 closes the surface at that end.
Grid lathe(const std::vector<std::pair<double, double>>& profile, int segments);
// An ellipsoid with analytic normals.
Grid ellipsoid(V3 centre, V3 radii, int rings, int segments);

// A tube swept along path(u), u in [0, 1]; section(u) gives the half-widths of its elliptical
// cross-section along `side` (made perpendicular to the path) and across it. A half-width of 0
// closes an end. A `loop` joins u = 1 back to u = 0.
struct Section {
    double along_side, across;
};
Grid tube(const std::function<V3(double)>& path, const std::function<Section(double)>& section,
          V3 side, int steps, int sides, bool loop = false);

// A box with rounded edges and corners, flat faces, analytic normals.
void add_rounded_box(Part& part, V3 centre, V3 half, double radius, int segments = 3);
// One triangle, wound so that it faces along `facing`, with that normal at every corner.
void add_triangle(Part& part, V3 a, V3 b, V3 c, V3 facing);
