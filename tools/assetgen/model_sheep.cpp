// A sheep: a lumpy woollen body with a tuft on its head; dark face, ears and legs.
#include <algorithm>
#include <cmath>

#include "models.h"
#include "shapes.h"

Model build_sheep() {
    Model m = make_model({"head_and_legs", "wool"});
    Part &dark = m.parts[0], &wool = m.parts[1];

    // Wool: an ellipsoid pushed out into curly lumps.
    Grid body = ellipsoid({0, 0.1, 0}, {0.62, 0.42, 0.42}, 20, 32);
    for (int r = 0; r < body.rows; r++)
        for (int c = 0; c < body.cols; c++) {
            // p is a reference into the grid, so assigning it below moves the stored point.
            V3& p = body.at(r, c);
            V3 d = p - V3{0, 0.1, 0};
            // Nine waves run around the vertical axis and others along the latitude, scaling each
            // offset by 0.93 to 1.07. The clamp keeps rounding just past 1 from making asin return
            // NaN.
            double lump = 1 + 0.07 * std::sin(9 * std::atan2(d.z, d.x)) *
                                  std::sin(7 * std::asin(std::clamp(d.y / 0.42, -1.0, 1.0)));
            p = V3{0, 0.1, 0} + d * lump;
            // The smooth ellipsoid's normals no longer fit the displaced points, so they are
            // cleared.
            body.normal_at(r, c) = {};
        }
    add_surface(wool, body);
    add_surface(wool, ellipsoid({0.62, 0.42, 0}, {0.13, 0.09, 0.12}, 8, 12));

    add_surface(dark, ellipsoid({0.72, 0.26, 0}, {0.2, 0.15, 0.14}, 12, 16));
    for (double side : {-1.0, 1.0}) {
        add_surface(dark, ellipsoid({0.66, 0.36, side * 0.17}, {0.05, 0.025, 0.09}, 6, 10));
        for (double x : {-0.35, 0.35}) {
            // Taken before the leg is added, so that place moves this leg's vertices and not the
            // head or earlier legs.
            size_t first = dark.vertices.size();
            add_surface(
                dark,
                lathe({{0, 0}, {0.06, 0}, {0.07, 0.03}, {0.06, 0.1}, {0.065, 0.45}, {0, 0.45}},
                      10));
            place(dark, first, {{x, -0.62, side * 0.2}});
        }
    }
    finalize(m);
    return m;
}
