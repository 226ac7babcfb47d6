/*
 * Computes the points and normals of round shapes and lays flat triangles into a part. The lathe
 * turns a profile into rings, and the ellipsoid stretches a lathed unit sphere. The tube sets its
 * own rings along a path. These three hand back a grid for the caller to use, while the box and
 * the triangle append straight to the part they are given.
 */
#include "shapes.h"

#include <algorithm>
#include <cmath>

Grid lathe(const std::vector<std::pair<double, double>>& profile, int segments) {
    Grid g = make_grid(int(profile.size()), segments, true);
    for (int r = 0; r < g.rows; r++)
        for (int c = 0; c < segments; c++) {
            // Stops one step short of the full turn, because column 0 already stands there.
            double a = 2 * kPi * c / segments;
            auto [radius, y] = profile[r];
            g.at(r, c) = {radius * std::sin(a), y, radius * std::cos(a)};
        }
    return g;
}

Grid ellipsoid(V3 centre, V3 radii, int rings, int segments) {
    std::vector<std::pair<double, double>> profile;
    for (int i = 0; i <= rings; i++) {
        double a = -kPi / 2 + kPi * i / rings;
        // The cosine of a rounded quarter turn is tiny but not 0, so the poles get an exact 0 to
        // close the surface.
        profile.push_back({i == 0 || i == rings ? 0.0 : std::cos(a), std::sin(a)});
    }
    Grid g = lathe(profile, segments);
    for (int r = 0; r < g.rows; r++)
        for (int c = 0; c < g.cols; c++) {
            V3 unit = g.at(r, c);
            // Must come before the point is overwritten: it needs the unit sphere's coordinates.
            // Dividing by the radii gives the surface's gradient, so no radius may be 0.
            g.normal_at(r, c) = normalized({unit.x / radii.x, unit.y / radii.y, unit.z / radii.z});
            g.at(r, c) = centre + V3{unit.x * radii.x, unit.y * radii.y, unit.z * radii.z};
        }
    return g;
}

Grid tube(const std::function<V3(double)>& path, const std::function<Section(double)>& section,
          V3 side, int steps, int sides, bool loop) {
    // In a loop u = 1 is the same ring as u = 0 and is left out: 8 steps make 8 rows, against 9
    // for an open tube.
    int rows = loop ? steps : steps + 1;
    Grid g = make_grid(rows, sides, true, loop);
    const double du = 1e-4;
    for (int r = 0; r < rows; r++) {
        double u = double(r) / steps;
        // Central difference, one-sided at the ends, since the path is defined on [0, 1] only.
        V3 along = normalized(path(std::min(u + du, 1.0)) - path(std::max(u - du, 0.0)));
        // Takes out the part of side that runs along the path. A side parallel to the path would
        // leave nothing to normalise.
        V3 n = normalized(side - along * dot(side, along));
        V3 b = cross(along, n);
        Section sec = section(u);
        V3 centre = path(u);
        for (int c = 0; c < sides; c++) {
            double a = 2 * kPi * c / sides;
            g.at(r, c) =
                centre + n * (sec.along_side * std::cos(a)) + b * (sec.across * std::sin(a));
        }
    }
    return g;
}

void add_triangle(Part& part, V3 a, V3 b, V3 c, V3 facing) {
    // Swapping two corners reverses the winding when the triangle's own normal points against
    // facing.
    if (dot(cross(b - a, c - a), facing) < 0) std::swap(b, c);
    uint32_t base = uint32_t(part.vertices.size());
    V3 n = normalized(facing);
    for (V3 p : {a, b, c}) part.vertices.push_back({p, n});
    part.triangles.push_back({base, base + 1, base + 2});
}

void add_rounded_box(Part& part, V3 centre, V3 half, double radius, int segments) {
    // A sphere lattice split at the box's mid-planes: the duplicated rows and columns at the
    // splits are pulled apart by the inner box and span the flat faces between them.
    radius = std::min({radius, half.x, half.y, half.z});  // a larger one would turn it inside out
    V3 inner = half - V3{radius, radius, radius};
    int per_quarter = segments + 1;
    Grid g = make_grid(2 * per_quarter, 4 * per_quarter, true);
    const int sign_x[4] = {1, 1, -1, -1}, sign_z[4] = {1, -1, -1, 1};
    for (int r = 0; r < g.rows; r++) {
        int upper = r / per_quarter;
        // With 3 segments, rows 0 to 3 climb from -90 to 0 degrees and rows 4 to 7 from 0 to 90.
        // Rows 3 and 4 share a latitude and differ only in the inner corner's height.
        double lat = -kPi / 2 + kPi / 2 * (upper + double(r % per_quarter) / segments);
        for (int c = 0; c < g.cols; c++) {
            int quarter = c / per_quarter;
            double lon = kPi / 2 * (quarter + double(c % per_quarter) / segments);
            V3 d{std::sin(lon) * std::cos(lat), std::sin(lat), std::cos(lon) * std::cos(lat)};
            V3 corner{sign_x[quarter] * inner.x, (upper ? 1 : -1) * inner.y,
                      sign_z[quarter] * inner.z};
            g.at(r, c) = centre + corner + d * radius;
            g.normal_at(r, c) = d;
        }
    }
    add_surface(part, g);
    // The first and last rows shrink to the inner box's corners, which leaves a rectangular
    // opening below and above. Two triangles close each.
    for (double y : {-1.0, 1.0}) {
        auto corner = [&](double x, double z) {
            return centre + V3{x * inner.x, y * half.y, z * inner.z};
        };
        add_triangle(part, corner(-1, -1), corner(1, -1), corner(1, 1), {0, y, 0});
        add_triangle(part, corner(-1, -1), corner(1, 1), corner(-1, 1), {0, y, 0});
    }
}
