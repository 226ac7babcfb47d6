#include "hello_web_draw.h"

bool hello_web_init(void* user) {
    auto* app = static_cast<hello_web*>(user);
    gfx_loadimage(app->picture_path, &app->picture);
    return true;
}

void hello_web_draw(uint32_t* frame, const app_frame* f, void* user) {
    const auto* app = static_cast<const hello_web*>(user);
    gfx_cls(frame, 0x10182800);
    // The picture slides left one pixel per step and comes back every 640 steps.
    const int slide = static_cast<int>(f->step % 640);
    gfx_drawimage(frame, &app->picture, 160 - slide, 40);
    // Bars crossing at a quarter pixel per millisecond.
    for (int i = 0; i < 8; i++) {
        const int x = static_cast<int>((f->ticks / 4 + i * 90u) % 720u) - 40;
        gfx_fillrect(frame, x, 20 + i * 40, 40, 18, 0x40A0F000u + (static_cast<uint32_t>(i) << 29));
    }
    // A disc bouncing two pixels per step, a triangle turning with the ticks.
    const int phase = static_cast<int>(f->step * 2 % 400);
    const int y = phase < 200 ? phase : 400 - phase;
    gfx_fillcircle(frame, 480, 80 + y, 30, 0xFFCC0000);
    const int t = static_cast<int>(f->ticks % 2000);
    const int dx = t < 1000 ? t / 10 - 50 : 150 - t / 10;
    gfx_filltri(frame, 120 + dx, 300, 60, 350, 180 - dx, 340, 0xF0508000);
    // The frames drawn so far, as a bar along the bottom row.
    gfx_hline(frame, 0, static_cast<int>(f->index % GFX_WIDTH), GFX_HEIGHT - 1, 0xFFFFFF00);
}
