// hello_shapes: the 2D primitives (pixels, lines, rectangles, circles, discs, triangles) drawn
// into the frame buffer, moving with the clock.
#include <cmath>

#include <marzipan/app.h>
#include <marzipan/gfx.h>

namespace {

bool init(void*) {
    return true;
}

void draw(uint32_t* frame, const app_frame* f, void*) {
    const uint32_t ticks = f->ticks;
    const double t = ticks / 1000.0;
    gfx_cls(frame, 0x1B1030FF);   // a deep purple sky
    for (int i = 0; i < 60; i++)  // stars, one pixel each
        gfx_putpixel(frame, (i * 167) % GFX_WIDTH, (i * 71) % 220, 0xFFF4D6FF);
    gfx_fillrect(frame, 0, 260, GFX_WIDTH, 100, 0x2E1F4DFF);  // the ground
    gfx_hline(frame, 0, GFX_WIDTH - 1, 260, 0x6B4E8AFF);      // its horizon line

    const int glow = int(6 * std::sin(t * 3));  // a sun with a pulsing halo
    gfx_fillcircle(frame, 520, 90, 46, 0xFFB347FF);
    gfx_circle(frame, 520, 90, 56 + glow, 0xFFE0A0FF);
    gfx_circle(frame, 520, 90, 66 + glow, 0xFF8FB1FF);

    for (int i = 0; i < 12; i++) {  // a turning fan of lines
        const double a = t + i * M_PI / 6;
        gfx_line(frame, 130, 140, 130 + int(90 * std::cos(a)), 140 + int(90 * std::sin(a)),
                 i % 2 ? 0xA8D8A0FF : 0xA8D8FFFF);
    }

    const int bob = int(12 * std::sin(t * 2));  // two tents, one bobbing
    gfx_filltri(frame, 260, 330, 340, 190 + bob, 420, 330, 0xFF8FB1FF);
    gfx_tri(frame, 260, 330, 340, 190 + bob, 420, 330, 0xF6E3C1FF);
    gfx_filltri(frame, 400, 335, 470, 230, 540, 335, 0xA8D8A0FF);

    gfx_fillrect(frame, 40, 280, 120, 50, 0xF6E3C1FF);  // a box and its outline
    gfx_rect(frame, 34, 274, 132, 62, 0xFFB347FF);
}

void quit(void*) {}

}  // namespace

int main(int argc, char** argv) {
    app_config app{};
    app.title = "hello_shapes";
    app.about = "The 2D primitives, moving with the clock.";
    app.draw = draw;
    app.init = init;
    app.quit = quit;
    app.windowed_scale = 2;  // a 1280 x 720 window
    app.png_ms = 1500;       // --png draws the frame at 1.5 s unless --at says otherwise
    app.png_replay = true;
    return app_run(argc, argv, &app);
}
