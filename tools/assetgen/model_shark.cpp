// A purple plush shark with a white belly and a party hat, nose toward +x, scaled to fit
// inside the unit sphere about its centre.
#include <algorithm>
#include <cmath>

#include "models.h"
#include "shapes.h"

namespace {

// The body: elliptical sections along the spine, u = 0 at the nose and 1 at the tail.
double body_radius(double u) {
    if (u < 0.3) return 0.36 * std::sqrt(std::max(0.0, 1 - std::pow((0.3 - u) / 0.3, 2)));
    double k = (u - 0.3) / 0.7;
    return 0.36 * (1 - 0.74 * std::pow(k, 1.5)) * (u > 0.97 ? std::sqrt((1 - u) / 0.03) : 1);
}
double body_x(double u) {
    return 1.0 - 2.0 * u;
}
double body_y(double u) {
    return -0.03 + 0.12 * u * u;
}

// Point on the body surface; phi = 0 is straight down, phi = pi straight up, +pi/2 toward +z.
V3 body_point(double u, double phi, double lift = 0) {
    double r = body_radius(u);
    return {body_x(u), body_y(u) - (r + lift) * std::cos(phi), (0.88 * r + lift) * std::sin(phi)};
}

// Half-angle of the white belly around the bottom, 0 where the belly ends.
double belly_half_angle(double u) {
    if (u <= 0.07 || u >= 0.86) return 0;
    return 1.2 * std::pow(std::sin(kPi * (u - 0.07) / 0.79), 0.45);
}

void add_body(Part& body, Part& belly) {
    const int rows = 56, belly_cols = 12, body_cols = 32;
    Grid g = make_grid(rows + 1, belly_cols + body_cols, true);
    for (int r = 0; r <= rows; r++) {
        double u = 0.5 - 0.5 * std::cos(kPi * r / rows);
        double beta = belly_half_angle(u);
        for (int c = 0; c < g.cols; c++) {
            double phi = c <= belly_cols
                             ? -beta + 2 * beta * c / belly_cols
                             : beta + (2 * kPi - 2 * beta) * (c - belly_cols) / body_cols;
            g.at(r, c) = body_point(u, phi);
        }
    }
    finish_grid(g);
    emit_grid(g, belly, 0, -1, 0, belly_cols);
    emit_grid(g, body, 0, -1, belly_cols, -1);
}

V3 bezier(V3 a, V3 b, V3 c, double u) {
    return a * ((1 - u) * (1 - u)) + b * (2 * u * (1 - u)) + c * (u * u);
}

// A fin swept from a root inside the body to its tip; the chord lies along `chord_side`.
void add_fin(Part& part, V3 root, V3 bend, V3 tip, double chord, double thickness, V3 chord_side) {
    add_surface(part, tube([&](double u) { return bezier(root, bend, tip, u); },
                           [&](double u) {
                               double taper = u >= 1 ? 0 : std::pow(1 - u, 0.45);
                               return Section{
                                   chord * taper * (0.6 + 0.4 * std::sin(kPi * (0.3 + 0.7 * u))),
                                   thickness * std::sqrt(1 - u)};
                           },
                           chord_side, 14, 12));
}

// A soft cord laid on the body surface along a curve of (u, phi), thinning to both ends.
void add_cord(Part& part, double u0, double u1, double phi0, double phi1, double bow,
              double radius) {
    add_surface(part, tube(
                          [&](double s) {
                              double u = u0 + (u1 - u0) * s + bow * std::pow(2 * s - 1, 2);
                              return body_point(u, phi0 + (phi1 - phi0) * s, radius * 0.2);
                          },
                          [&](double s) {
                              double w = radius * std::pow(std::sin(kPi * s), 0.35);
                              return Section{w, w};
                          },
                          {1, 0, 0}, 14, 6));
}

}  // namespace

Model build_shark() {
    Model m = make_model({"eyes", "belly", "body", "fins", "party_hat", "mouth_and_gills"});
    Part &eyes = m.parts[0], &fins = m.parts[3], &hat = m.parts[4], &pink = m.parts[5];

    add_body(m.parts[2], m.parts[1]);

    for (double side : {-1.0, 1.0}) {
        V3 at = body_point(0.13, side * 2.0, 0.005);
        add_surface(eyes, ellipsoid(at, {0.055, 0.06, 0.045}, 8, 12));
        for (int k = 0; k < 3; k++) {
            double u = 0.25 + 0.035 * k;
            add_cord(pink, u, u + 0.01, side * 1.25, side * 1.95, -0.01, 0.013);
        }
        // Pectoral, pelvic fins.
        add_fin(fins, body_point(0.33, side * 0.9, -0.08),
                body_point(0.4, side * 1.1, 0.15) + V3{0, -0.05, 0},
                body_point(0.5, side * 1.0, 0.4) + V3{0, -0.18, 0}, 0.19, 0.06, {1, 0, 0});
        add_fin(fins, body_point(0.68, side * 0.8, -0.04), body_point(0.72, side * 0.9, 0.06),
                body_point(0.77, side * 0.8, 0.16) + V3{0, -0.04, 0}, 0.08, 0.035, {1, 0, 0});
    }
    add_cord(pink, 0.085, 0.085, -1.05, 1.05, 0.04, 0.02);

    // Dorsal, second dorsal and anal fins, then the two lobes of the tail.
    add_fin(fins, body_point(0.42, kPi, -0.08), body_point(0.47, kPi, 0.2),
            body_point(0.6, kPi, 0.36), 0.27, 0.075, {1, 0, 0});
    add_fin(fins, body_point(0.8, kPi, -0.03), body_point(0.83, kPi, 0.05),
            body_point(0.87, kPi, 0.11), 0.06, 0.025, {1, 0, 0});
    add_fin(fins, body_point(0.8, 0, -0.03), body_point(0.82, 0, 0.04), body_point(0.86, 0, 0.09),
            0.05, 0.022, {1, 0, 0});
    V3 tail = {body_x(0.95), body_y(0.95), 0};
    add_fin(fins, tail, tail + V3{-0.2, 0.15, 0}, tail + V3{-0.38, 0.46, 0}, 0.22, 0.065,
            {1, 0, 0});
    add_fin(fins, tail, tail + V3{-0.16, -0.08, 0}, tail + V3{-0.26, -0.3, 0}, 0.17, 0.055,
            {1, 0, 0});

    // A party cone on top of the head, with a rolled brim and a pompom.
    V3 crown = body_point(0.2, kPi, -0.02);
    size_t first = hat.vertices.size();
    add_surface(hat, lathe({{0, 0}, {0.14, 0}, {0.1, 0.12}, {0.055, 0.23}, {0, 0.33}}, 20));
    add_surface(hat,
                tube(
                    [](double u) {
                        return V3{0.14 * std::sin(2 * kPi * u), 0.01, 0.14 * std::cos(2 * kPi * u)};
                    },
                    [](double) {
                        return Section{0.022, 0.022};
                    },
                    {0, 1, 0}, 24, 8, true));
    add_surface(hat, ellipsoid({0, 0.34, 0}, {0.045, 0.045, 0.045}, 8, 12));
    place(hat, first, {crown, {1, 1, 1}, 0, 0, 0.35});

    // Centre the bounding box on the origin and fit the whole shark inside the unit sphere.
    V3 lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    for (Part& p : m.parts)
        for (MeshVertex& v : p.vertices) {
            lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y),
                  std::min(lo.z, v.position.z)};
            hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y),
                  std::max(hi.z, v.position.z)};
        }
    for (Part& p : m.parts) place(p, 0, {(lo + hi) * -0.5});
    finalize(m);
    scale_model(m, 0.96 / max_radius(m));
    finalize(m);
    return m;
}
