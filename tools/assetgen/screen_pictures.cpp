// The two pictures on the monitor's screen, shown alternately: a birthday greeting with
// colour-cycling letters, falling confetti and a cake whose candle flames flicker.
#include <array>
#include <cmath>
#include <cstring>

#include "assets.h"
#include "pixel_font.h"
#include "random.h"
#include "raster.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

struct Canvas {
    Picture picture{kScreenWidth, kScreenHeight, 4};
    void dot(int x, int y, Rgb c) {
        const uint8_t rgba[4] = {c[0], c[1], c[2], 255};
        picture.put(x, y, rgba);
    }
    void rect(int x0, int y0, int w, int h, Rgb c) {
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++) dot(x, y, c);
    }
};

const Rgb kRainbow[6] = {{255, 80, 80}, {255, 170, 40}, {255, 240, 60},
                         {90, 230, 90}, {70, 190, 255}, {230, 110, 255}};

// Text at `scale` with a dark shadow; letter k takes colour kRainbow[(k + phase) % 6], or
// `solid` when phase < 0.
void text(Canvas& cv, const char* s, int y, int scale, int phase, Rgb solid = {}) {
    int advance = (kGlyphWidth + 1) * scale, count = int(std::strlen(s));
    int x0 = (kScreenWidth - count * advance + scale) / 2;
    for (int pass = 0; pass < 2; pass++)
        for (int k = 0; k < count; k++)
            for (int gy = 0; gy < kGlyphHeight * scale; gy++)
                for (int gx = 0; gx < kGlyphWidth * scale; gx++) {
                    if (!glyph_ink(s[k], gx / scale, gy / scale)) continue;
                    Rgb c = pass == 0   ? Rgb{20, 0, 40}
                            : phase < 0 ? solid
                                        : kRainbow[(k + phase) % 6];
                    int shadow = pass == 0 ? scale : 0;
                    cv.dot(x0 + k * advance + gx + shadow, y + gy + shadow, c);
                }
}

void background(Canvas& cv) {
    for (int y = 0; y < kScreenHeight; y++) {
        double k = double(y) / kScreenHeight;
        // Every other row a little darker, like the lines of a television picture.
        double line = y % 2 ? 0.8 : 1.0;
        Rgb c{uint8_t((30 + 40 * k) * line), uint8_t((10 + 10 * k) * line),
              uint8_t((70 + 30 * k) * line)};
        cv.rect(0, y, kScreenWidth, 1, c);
    }
}

void confetti(Canvas& cv, int frame) {
    Random rnd(0xC0FFE77);
    for (int k = 0; k < 70; k++) {
        int x = int(rnd.range(0, kScreenWidth)), y = int(rnd.range(0, kScreenHeight));
        Rgb c = kRainbow[rnd.next() % 6];
        bool wide = rnd.next() % 2;
        int drift = rnd.next() % 2 ? 1 : -1;
        // The second frame: each piece a little lower and turned on its side.
        if (frame == 1) {
            y = (y + 3) % kScreenHeight;
            x += drift;
            wide = !wide;
        }
        cv.rect(x, y, wide ? 3 : 1, wide ? 1 : 3, c);
    }
}

void cake(Canvas& cv, int frame) {
    const Rgb plate{200, 200, 215}, sponge{230, 120, 150}, dark_sponge{190, 80, 110},
        icing{255, 250, 240}, candle{150, 220, 255}, flame_out{255, 160, 30},
        flame_in{255, 250, 160};
    cv.rect(44, 103, 72, 3, plate);
    cv.rect(52, 83, 56, 20, sponge);
    cv.rect(52, 92, 56, 2, dark_sponge);
    cv.rect(52, 83, 56, 3, icing);
    for (int k = 0; k < 8; k++) cv.rect(54 + 7 * k, 86, 3, 2 + (k * 5) % 4, icing);  // drips
    for (int k = 0; k < 5; k++) {
        int x = 59 + 10 * k;
        cv.rect(x, 71, 3, 12, candle);
        cv.rect(x, 73 + (k % 2) * 4, 3, 2, {255, 255, 255});
        // The flames flicker: tall and straight, then short and leaning.
        int lean = frame == 0 ? 0 : (k % 2 ? 1 : -1);
        int height = frame == 0 ? 7 : 5;
        for (int y = 0; y < height; y++) {
            int w = y < 2 ? 1 : 3;
            int x0 = x + 1 - w / 2 + (y < height / 2 ? lean : 0);
            cv.rect(x0, 70 - height + y + 1 - 1, w, 1, flame_out);
        }
        cv.rect(x + 1, 68, 1, 2, flame_in);
    }
}

Picture greeting(int frame) {
    Canvas cv;
    background(cv);
    confetti(cv, frame);
    cake(cv, frame);
    text(cv, "HAPPY", 6, 2, frame * 3);
    text(cv, "BIRTHDAY", 30, 2, frame * 3 + 5);
    if (frame == 0)
        text(cv, "GEFELICITEERD!", 110 - 1, 1, -1, {255, 240, 80});
    else
        text(cv, "HIEP HIEP HOERA!", 110 - 1, 1, -1, {120, 255, 200});
    return cv.picture;
}

}  // namespace

bool write_screen_pictures(const std::string& first_path, const std::string& second_path) {
    return write_png(first_path, greeting(0)) && write_png(second_path, greeting(1));
}
