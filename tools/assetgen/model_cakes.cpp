// Two birthday cakes. Origin at the centre of the base, y up; 2.5 units across and about 2.4
// high with the candle flames.
#include <cmath>

#include "models.h"
#include "random.h"
#include "shapes.h"

namespace {

constexpr int kRound = 48;  // segments around a tier

// A cylinder with softly rounded rims.
void add_tier(Part& part, double radius, double bottom, double top) {
    // The points at 0.3 of the bevel approximate the middle of a quarter circle, which lies 1 -
    // cos 45° = 0.29 of the radius in from each side. A tier must be taller than two bevels, 0.07,
    // or its profile folds back on itself.
    const double bevel = 0.035;
    add_surface(part, lathe({{0, bottom},
                             {radius - bevel, bottom},
                             {radius - bevel * 0.3, bottom + bevel * 0.3},
                             {radius, bottom + bevel},
                             {radius, top - bevel},
                             {radius - bevel * 0.3, top - bevel * 0.3},
                             {radius - bevel, top},
                             {0, top}},
                            kRound));
}

// Icing poured over a tier's top: a cap that runs over the rim and down the side in drips of
// random length, ending in a rounded lip that tucks back under the tier's surface.
void add_drape(Part& part, double radius, double top, double thickness, double longest, int drips,
               Random& rnd) {
    std::vector<double> centre(drips), width(drips), len(drips);
    // Centres shift by up to a fifth of the even spacing, and width is a half-width of 0.3 to 0.45
    // spacings, so neighbours can overlap and add up. Drapes that share a generator depend on each
    // other: changing one's drip count changes the drips of the next.
    for (int k = 0; k < drips; k++) {
        centre[k] = 2 * kPi * (k + rnd.range(-0.2, 0.2)) / drips;
        width[k] = 2 * kPi / drips * rnd.range(0.3, 0.45);
        len[k] = longest * rnd.range(0.3, 1.0);
    }
    // The remainder is the shortest signed angle to a drip, so one lying across angle 0 keeps both
    // halves. The squared cosine fades out without a kink. With longest = 0.3, a drip's centre
    // hangs 0.14 to 0.35 below the top.
    auto drop = [&](double a) {
        // This minimum must stay above the thickness: only then does the profile's midpoint, top -
        // d / 2, lie above low + thickness / 2, so that the rows keep descending.
        double d = 0.05;
        for (int k = 0; k < drips; k++) {
            double x = std::remainder(a - centre[k], 2 * kPi) / width[k];
            if (std::fabs(x) < 1) d += len[k] * std::pow(std::cos(x * kPi / 2), 2);
        }
        return d;
    };
    const int segments = 96;
    const double o = radius + thickness, lid = top + thickness;
    Grid g = make_grid(11, segments, true);
    for (int c = 0; c < segments; c++) {
        double a = 2 * kPi * c / segments, low = top - drop(a);
        // Rows run from the lid's centre over the rim to the lip, and their number must match
        // make_grid and the loop below. The last two end inside the tier's radius, which hides the
        // open edge.
        const std::pair<double, double> profile[11] = {
            {0, lid},
            {radius * 0.5, lid},
            {radius - thickness, lid},
            {o - thickness * 0.3, lid - thickness * 0.3},
            {o, top},
            {o, (top + low) * 0.5},
            {o, low + thickness * 0.5},
            {o - thickness * 0.3, low + thickness * 0.1},
            {o - thickness * 0.8, low},
            {radius - thickness * 0.2, low + thickness * 0.3},
            {radius - thickness, low + thickness * 0.6}};
        for (int r = 0; r < 11; r++)
            g.at(r, c) = {profile[r].first * std::sin(a), profile[r].second,
                          profile[r].first * std::cos(a)};
    }
    add_surface(part, g);
}

// A piped border: a ring of shells around a tier's foot.
void add_piping(Part& part, double radius, double y, double thickness, int shells) {
    add_surface(
        part, tube(
                  [&](double u) {
                      return V3{radius * std::sin(2 * kPi * u), y, radius * std::cos(2 * kPi * u)};
                  },
                  [&](double u) {
                      // The absolute cosine peaks once per shell, and a whole number of shells
                      // makes the ring's end match its start. At quarters of a shell the factor is
                      // 1, 0.90, 0.65, 0.90.
                      double bulge = 0.65 + 0.35 * std::fabs(std::cos(kPi * shells * u));
                      return Section{thickness * bulge, thickness * bulge};
                  },
                  {0, 1, 0}, shells * 4, 8, true));
}

// These refer into a model's parts, so that vector must not grow while they are in use.
struct CandleParts {
    Part& candle;
    Part& wick;
    Part& flame;
};

// A candle standing at `base`; `twist` > 0 gives it a spiral of grooves.
void add_candle(const CandleParts& p, V3 base, double radius, double height, double twist) {
    const int rows = 8, segments = 12;
    Grid g = make_grid(rows + 4, segments, true);
    for (int c = 0; c < segments; c++) {
        double a = 2 * kPi * c / segments;
        for (int r = 0; r < rows + 4; r++) {
            double y, rr;
            // Row 0 is the centre of the foot, rows 1 to 8 climb from 0 to 0.96 of the height, and
            // rows 9 to 11 round off the top and close it on the axis.
            if (r == 0) {
                y = 0, rr = 0;
            } else if (r <= rows) {
                y = height * (r - 1) / (rows - 1) * 0.96;
                // Four ridges whose phase advances by twist radians per unit of height; a radius
                // of 0.06 varies between 0.0528 and 0.0672.
                rr = radius * (1 + (twist > 0 ? 0.12 * std::cos(4 * a + twist * y) : 0));
            } else {
                const double cap[3][2] = {{0.99, 0.85}, {1.0, 0.45}, {1.0, 0}};
                y = height * cap[r - rows - 1][0];
                rr = radius * cap[r - rows - 1][1];
            }
            g.at(r, c) = base + V3{rr * std::sin(a), y, rr * std::cos(a)};
        }
    }
    add_surface(p.candle, g);

    const double wick_r = radius * 0.22, wick_h = radius * 1.1;
    // The wick is built at the origin and then moved, and first keeps earlier wicks in place. Its
    // foot sinks 3% of the height into the candle, so no gap shows.
    size_t first = p.wick.vertices.size();
    add_surface(p.wick, lathe({{0, 0},
                               {wick_r, 0},
                               {wick_r, wick_h},
                               {wick_r * 0.6, wick_h * 1.1},
                               {0, wick_h * 1.12}},
                              8));
    place(p.wick, first, {base + V3{0, height * 0.97, 0}});

    // A teardrop flame: round below, drawn to a point above.
    std::vector<std::pair<double, double>> profile;
    const double flame_h = radius * 4.6, flame_r = radius * 1.05;
    for (int i = 0; i <= 8; i++) {
        double s = double(i) / 8;
        // The 0.6 power puts the widest point about 0.31 of the way up. The ends are set to 0
        // directly because the sine of a rounded pi is not exactly 0.
        double r = (i == 0 || i == 8) ? 0 : flame_r * std::sin(kPi * std::pow(s, 0.6));
        profile.push_back({r, flame_h * s});
    }
    first = p.flame.vertices.size();
    add_surface(p.flame, lathe(profile, 10));
    // The flame starts below the wick's tip: with radius 0.055 and height 0.58, the wick ends at
    // 0.630 and the flame begins at 0.604.
    place(p.flame, first, {base + V3{0, height + wick_h * 0.4, 0}});
}

}  // namespace

Model build_quillon_cake() {
    Model m = make_model(
        {"sponge", "board_and_wicks", "icing", "berries_and_piping", "candles", "flames"});
    Part &sponge = m.parts[0], &dark = m.parts[1], &icing = m.parts[2], &purple = m.parts[3];
    Random rnd(0x51011077);

    add_surface(dark, lathe({{0, 0}, {1.2, 0}, {1.24, 0.02}, {1.25, 0.05}, {1.22, 0.07}, {0, 0.07}},
                            kRound));
    add_tier(sponge, 1.0, 0.07, 0.72);
    add_tier(sponge, 0.68, 0.72, 1.25);
    add_drape(icing, 1.0, 0.72, 0.025, 0.3, 14, rnd);
    add_drape(icing, 0.68, 1.25, 0.025, 0.26, 10, rnd);
    add_piping(purple, 1.01, 0.11, 0.05, 24);
    add_piping(purple, 0.69, 0.78, 0.04, 18);
    for (int k = 0; k < 12; k++) {
        double a = 2 * kPi * (k + 0.5) / 12;
        add_surface(purple, ellipsoid({0.86 * std::sin(a), 0.8, 0.86 * std::cos(a)},
                                      {0.07, 0.065, 0.07}, 6, 10));
    }
    CandleParts parts{m.parts[4], dark, m.parts[5]};
    for (int k = 0; k < 5; k++) {
        double a = 2 * kPi * k / 5 + 0.3;
        // 1.27 is just under the icing's lid at 1.25 + 0.025 = 1.275, so the candles stand in the
        // icing without a gap.
        add_candle(parts, {0.42 * std::sin(a), 1.27, 0.42 * std::cos(a)}, 0.055, 0.58, 0);
    }
    add_candle(parts, {0, 1.27, 0}, 0.065, 0.74, 0);
    finalize(m);
    return m;
}

namespace {

// A swirl of piped cream: a star-shaped section that narrows and twists to a tip.
void add_rosette(Part& part, V3 base, double radius, double height) {
    const int rows = 7, segments = 18;
    Grid g = make_grid(rows + 1, segments, true);
    for (int r = 0; r <= rows; r++) {
        double s = double(r) / rows;
        // Past the foot point, ring 1 already sits at 0.27 of the height and nearly at full width,
        // so the underside is a shallow cone.
        double y = height * (r == 0 ? 0 : 0.15 + 0.85 * s);
        double w =
            r == 0 || r == rows ? 0 : radius * std::pow(std::sin(kPi * (0.5 + 0.5 * s)), 0.6);
        for (int c = 0; c < segments; c++) {
            double a = 2 * kPi * c / segments;
            // Six pleats, turned by 5/6 of a radian, about 48 degrees, from foot to tip.
            double rr = w * (1 + 0.18 * std::cos(6 * a + 5 * s));
            g.at(r, c) = base + V3{rr * std::sin(a), y, rr * std::cos(a)};
        }
    }
    add_surface(part, g);
}

}  // namespace

Model build_mowl_cake() {
    Model m = make_model({"sponge", "chocolate_and_wicks", "stand", "cream", "flames", "candles"});
    Part &sponge = m.parts[0], &chocolate = m.parts[1], &stand = m.parts[2], &cream = m.parts[3];
    Random rnd(0x3014177);

    add_surface(stand, lathe({{0, 0},
                              {0.5, 0},
                              {0.55, 0.02},
                              {0.52, 0.05},
                              {0.25, 0.1},
                              {0.14, 0.16},
                              {0.12, 0.26},
                              {0.16, 0.31},
                              {1.1, 0.34},
                              {1.22, 0.36},
                              {1.25, 0.41},
                              {1.22, 0.43},
                              {1.15, 0.42},
                              {1.05, 0.4},
                              {0, 0.4}},
                             kRound));
    add_tier(sponge, 0.92, 0.4, 0.84);
    add_tier(sponge, 0.92, 0.92, 1.34);
    // The filling overlaps the sponge by 0.01 above and below the gap from 0.84 to 0.92, and
    // bulges 0.03 past its radius.
    add_surface(cream, lathe({{0, 0.83},
                              {0.9, 0.83},
                              {0.94, 0.85},
                              {0.95, 0.88},
                              {0.94, 0.91},
                              {0.9, 0.93},
                              {0, 0.93}},
                             kRound));
    add_drape(chocolate, 0.92, 1.34, 0.03, 0.38, 16, rnd);
    for (int k = 0; k < 10; k++) {
        double a = 2 * kPi * k / 10;
        add_rosette(cream, {0.74 * std::sin(a), 1.36, 0.74 * std::cos(a)}, 0.11, 0.2);
    }
    for (int k = 0; k < 14; k++) {
        double a = 2 * kPi * (k + 0.5) / 14;
        // Centred 0.05 outside the sponge's radius of 0.92 and 0.08 wide to each side, these sink
        // partly into the tier's foot.
        add_rosette(cream, {0.97 * std::sin(a), 0.4, 0.97 * std::cos(a)}, 0.08, 0.13);
    }
    // Candles and flames are parts 5 and 4 here, the reverse of the other cake.
    CandleParts parts{m.parts[5], chocolate, m.parts[4]};
    for (int k = 0; k < 4; k++) {
        double a = 2 * kPi * k / 4 + kPi / 4;
        add_candle(parts, {0.36 * std::sin(a), 1.36, 0.36 * std::cos(a)}, 0.06, 0.66, 40);
    }
    finalize(m);
    return m;
}
