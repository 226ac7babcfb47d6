// Writes the gallery's picture: a glowing marzipan lantern with transparent surroundings, so
// that drawing shows alpha-0 pixels being skipped.
#include <cmath>
#include <cstdio>
#include <vector>

#include "png_write.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: gallery_assets OUT.png\n");
        return 1;
    }
    const int size = 112;
    std::vector<uint8_t> rgba(size * size * 4, 0);
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            uint8_t* p = &rgba[(y * size + x) * 4];
            const double dx = (x - c) / c, dy = (y - c) / c;
            // Lantern body: an ellipse with ribs, a cap and a bottom band.
            const double body = dx * dx / 0.55 + dy * dy / 0.78;
            const bool cap = std::fabs(dx) < 0.32 && dy > -0.98 && dy < -0.8;
            const bool foot = std::fabs(dx) < 0.42 && dy > 0.8 && dy < 0.93;
            if (cap || foot) {
                p[0] = 122, p[1] = 74, p[2] = 58, p[3] = 255;  // cocoa
                continue;
            }
            if (body > 1.0) continue;  // transparent
            const double glow = 1.0 - body;
            const double rib = 0.5 + 0.5 * std::cos(dx * 14.0 / std::sqrt(1.0 - dy * dy * 0.9));
            const double warm = 0.55 + 0.45 * glow;
            p[0] = static_cast<uint8_t>(255 * std::fmin(1.0, warm + 0.25 * glow));
            p[1] = static_cast<uint8_t>(255 * (0.35 + 0.5 * glow) * (0.8 + 0.2 * rib));
            p[2] = static_cast<uint8_t>(255 * (0.25 + 0.4 * glow * glow) * (0.7 + 0.3 * rib));
            p[3] = 255;
        }
    if (!write_png_rgba(argv[1], size, size, rgba.data())) {
        std::printf("could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
