// hello_app: a small effect with music on the app layer. app_run gives it a window, a frame
// headless and a recording with its music, from one command line (--help lists it):
//   ./examples/hello_app                                    in a window, with the music
//   ./examples/hello_app --video hello.mp4 --seconds 10     recorded, with the music
//   ./examples/hello_app --png hello.png --at 2.5           one frame
#include <cmath>

#include <marzipan/app.h>

namespace {

// Everything follows the frame's moment: ticks (milliseconds) for the motion, step (60 a
// second) for the bar, so a recording shows at time t what the window shows at t.
void draw(uint32_t* frame, const app_frame* f, void*) {
    const double t = f->ticks / 1000.0;
    gfx_cls(frame, 0x1B1030FF);
    for (int i = 0; i < 24; i++) {  // a figure of eight of discs, turning and breathing
        const double a = t + i * M_PI / 12;
        const int x = 320 + int(200 * std::cos(a)), y = 170 + int(110 * std::sin(2 * a));
        const int r = 10 + int(6 * std::sin(3 * t + i));
        gfx_fillcircle(frame, x, y, r, i % 2 ? 0xFFB347FF : 0xFF8FB1FF);
    }
    gfx_fillrect(frame, 0, 344, int(f->step % GFX_WIDTH), 8, 0xA8D8A0FF);  // a second: 60 px
}

}  // namespace

int main(int argc, char** argv) {
    app_config app{};
    app.title = "hello_app";
    app.about = "Discs turning with music: in a window, or recorded with --video.";
    app.draw = draw;
    app.assets = "assets";       // found beside the program, or --assets DIR
    app.music = "marzipan.wav";  // in the asset directory, looped with the picture
    app.windowed_scale = 2;      // a 1280 x 720 window
    app.png_ms = 1500;
    return app_run(argc, argv, &app);
}
