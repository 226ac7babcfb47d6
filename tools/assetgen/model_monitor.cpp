// A beige home-computer CRT monitor: a rounded case with a tapered back and a foot, a cream
// front bezel, dark screen surround, vents and buttons, and the bulging glass of its screen.
#include <cmath>

#include "models.h"
#include "shapes.h"

namespace {

constexpr double kFront = 0.5;         // front plane of the bezel
constexpr double kScreenHalfW = 0.46;  // glass half-width; the height follows the picture
constexpr double kScreenY = 0.1;       // glass centre height
constexpr double kBulge = 0.035;

// A rounded rectangle section of the tapered back, counter-clockwise seen from +z.
V3 rounded_rect_point(double half_w, double half_h, double radius, double a) {
    double c = std::cos(a), s = std::sin(a);
    double sx = c >= 0 ? 1 : -1, sy = s >= 0 ? 1 : -1;
    return {sx * (half_w - radius) + radius * c, sy * (half_h - radius) + radius * s, 0};
}

void add_back(Part& part) {
    // Sections from the case's rear face to the small back plate, closed by a flat plate.
    const int sections = 6, around = 48;
    Grid g = make_grid(sections + 1, around, true);
    for (int r = 0; r <= sections; r++) {
        double k = double(r) / sections;
        double ease = k * k;
        double hw = 0.62 - 0.26 * ease, hh = 0.5 - 0.2 * ease;
        double z = -0.05 - 0.62 * k;
        double y = 0.08 - 0.03 * k;
        for (int c = 0; c < around; c++) {
            // Half a step off the axes: on an axis the corner a point belongs to is ambiguous.
            double a = 2 * kPi * (c + 0.5) / around;
            V3 p = rounded_rect_point(hw, hh, 0.12 - 0.04 * ease, a);
            g.at(r, c) = {p.x, p.y + y, z};
        }
    }
    add_surface(part, g);
    // The back plate, flat, with an edge of its own.
    Grid plate = make_grid(2, around, true);
    for (int c = 0; c < around; c++) {
        plate.at(0, c) = g.at(sections, c);
        plate.at(1, c) = {0, 0.05, -0.67};
        plate.normal_at(0, c) = plate.normal_at(1, c) = {0, 0, -1};
    }
    add_surface(part, plate);
}

}  // namespace

void build_monitor(Model& body, Model& screen, int screen_width, int screen_height) {
    body = make_model({"case", "bezel", "surround_vents_buttons"});
    Part &shell = body.parts[0], &bezel = body.parts[1], &dark = body.parts[2];

    add_rounded_box(shell, {0, 0.05, 0.2}, {0.64, 0.52, 0.28}, 0.07, 3);
    add_back(shell);
    add_rounded_box(shell, {0, -0.5, 0.05}, {0.34, 0.04, 0.3}, 0.03, 2);  // foot
    add_rounded_box(bezel, {0, 0.05, kFront - 0.05}, {0.66, 0.54, 0.05}, 0.04, 3);

    const double half_h = kScreenHalfW * screen_height / screen_width;
    add_rounded_box(dark, {0, kScreenY, kFront}, {kScreenHalfW + 0.05, half_h + 0.05, 0.012}, 0.012,
                    2);
    for (int k = 0; k < 3; k++)  // buttons
        add_rounded_box(dark, {0.52 - 0.08 * k, -0.4, kFront}, {0.025, 0.025, 0.015}, 0.01, 2);
    add_rounded_box(dark, {-0.5, -0.4, kFront}, {0.05, 0.018, 0.012}, 0.01, 2);  // power switch
    for (int k = 0; k < 9; k++)  // vents on the top and on both sides
        add_rounded_box(dark, {-0.32 + 0.08 * k, 0.57, 0.05}, {0.018, 0.006, 0.16}, 0.005, 1);
    for (double side : {-1.0, 1.0})
        for (int k = 0; k < 6; k++)
            add_rounded_box(dark, {side * 0.64, 0.3 - 0.07 * k, 0.0}, {0.006, 0.015, 0.12}, 0.005,
                            1);

    // The glass: a slightly bulging patch over the surround, texture coordinates at texel
    // centres so that every fetch lands inside the picture.
    screen = make_model({"screen"});
    Part& glass = screen.parts[0];
    glass.textured = true;
    const int cols = 17, rows = 13;
    Grid g = make_grid(rows, cols, false);
    g.s.resize(g.points.size());
    g.t.resize(g.points.size());
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < cols; c++) {
            double fx = double(c) / (cols - 1), fy = double(r) / (rows - 1);
            double x = (2 * fx - 1) * kScreenHalfW, y = (2 * fy - 1) * half_h;
            double ex = x / kScreenHalfW, ey = y / half_h;
            double z = kFront + 0.014 + kBulge * (1 - ex * ex) * (1 - ey * ey);
            g.at(r, c) = {x, kScreenY + y, z};
            // The gradient of the bulge gives the normal.
            double dzdx = -2 * kBulge * ex / kScreenHalfW * (1 - ey * ey);
            double dzdy = -2 * kBulge * ey / half_h * (1 - ex * ex);
            g.normal_at(r, c) = normalized({-dzdx, -dzdy, 1});
            size_t i = size_t(r) * cols + c;
            g.s[i] = (0.5 + fx * (screen_width - 1)) / screen_width;
            g.t[i] = (0.5 + fy * (screen_height - 1)) / screen_height;
        }
    add_surface(glass, g);

    finalize(body);
    finalize(screen);
    Model both = body;
    both.parts.push_back(glass);
    // Smaller than the unit sphere: it turns its deep back toward the viewer at depth 2.
    double fit = 0.85 / max_radius(both);
    scale_model(body, fit);
    scale_model(screen, fit);
    finalize(body);
    finalize(screen);
}
