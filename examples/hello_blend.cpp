// hello_blend: additive glow particles over a translucent, alpha-blended panel. Where glows
// overlap their light adds up and saturates to white.
#include <cmath>

#include <marzipan/app.h>
#include <marzipan/gfx.h>

namespace {

constexpr int kGlow = 32;                   // side of a glow sprite
uint8_t glow_texels[3][kGlow * kGlow * 4];  // pink, amber and mint
gfx_image glows[3];

// A soft round sprite: full colour, its alpha falling from the centre to 0 at the rim.
bool init(void*) {
    const int colours[3][3] = {{255, 110, 170}, {255, 170, 60}, {120, 255, 170}};
    for (int k = 0; k < 3; k++) {
        for (int y = 0; y < kGlow; y++)
            for (int x = 0; x < kGlow; x++) {
                const double dx = x + 0.5 - kGlow / 2.0, dy = y + 0.5 - kGlow / 2.0;
                const double fall = 1.0 - std::sqrt(dx * dx + dy * dy) / (kGlow / 2.0);
                uint8_t* p = &glow_texels[k][(y * kGlow + x) * 4];
                p[0] = uint8_t(colours[k][0]), p[1] = uint8_t(colours[k][1]);
                p[2] = uint8_t(colours[k][2]);
                p[3] = uint8_t(fall > 0 ? 255 * fall * fall : 0);
            }
        glows[k] = {glow_texels[k], kGlow, kGlow};
    }
    return true;
}

void draw(uint32_t* frame, const app_frame* f, void*) {
    const double t = f->ticks / 1000.0;
    gfx_cls(frame, gfx_rgb(0x1B, 0x10, 0x30));

    // An opaque stripe and a translucent panel over it: the panel tints what lies below.
    gfx_fillrect(frame, 0, 150, GFX_WIDTH, 40, gfx_rgb(0x6B, 0x4E, 0x8A));
    gfx_fillrect_alpha(frame, 140, 60, 360, 240, gfx_rgba(0xA8, 0xD8, 0xFF, 64));
    for (int y = 60; y < 300; y += 4)  // faint additive scan lines across it
        gfx_hline_add(frame, 140, 499, y, gfx_rgba(40, 40, 60, 255));

    // 120 particles on three spirals, each a glow added to what is there.
    for (int i = 0; i < 120; i++) {
        const double a = t * (0.6 + (i % 3) * 0.25) + i * 0.41;
        const double r = 30 + (i * 37 % 120) + 10 * std::sin(t * 2 + i);
        const int x = 320 + int(r * std::cos(a) * 1.4) - kGlow / 2;
        const int y = 180 + int(r * std::sin(a) * 0.9) - kGlow / 2;
        gfx_drawimage_add(frame, &glows[i % 3], x, y);
    }
    // One big glow in the middle, pulsing: its alpha is its brightness.
    const double pulse = 0.5 + 0.5 * std::sin(t * 4);
    gfx_fillrect_add(frame, 300, 160, 40, 40, gfx_rgba(255, 255, 255, int(96 * pulse)));
}

void quit(void*) {}

}  // namespace

int main(int argc, char** argv) {
    app_config app{};
    app.title = "hello_blend";
    app.about = "Additive glows over a translucent panel.";
    app.draw = draw;
    app.init = init;
    app.quit = quit;
    app.windowed_scale = 2;
    app.png_ms = 1500;
    app.png_replay = true;
    return app_run(argc, argv, &app);
}
