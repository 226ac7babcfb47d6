// hello_text: text with the built-in 8 x 8 font (no file needed): lines, a typewriter, a wave of
// letters and a caption on a translucent box, all clipped at the frame's edges.
#include <cmath>
#include <cstring>

#include <marzipan/app.h>
#include <marzipan/gfx.h>

namespace {

const char* const kTitle = "HELLO, TEXT";
const char* const kStory =
    "gfx_text(frame, nullptr, x, y, text, colour)\n"
    "draws with the built-in font: codes 32 to 126,\n"
    "each glyph one 8 x 8 cell, newlines honoured.\n"
    "Bytes without a glyph leave their cell blank.";

bool init(void*) {
    return true;
}

void draw(uint32_t* frame, const app_frame* f, void*) {
    const uint32_t ticks = f->ticks;
    const double t = ticks / 1000.0;
    gfx_cls(frame, gfx_rgb(0x1B, 0x10, 0x30));

    // The title with a shadow one pixel down and right.
    gfx_text(frame, nullptr, 41, 31, kTitle, gfx_rgb(0x6B, 0x4E, 0x8A));
    gfx_text(frame, nullptr, 40, 30, kTitle, gfx_rgb(0xFF, 0xB3, 0x47));

    // A typewriter: the story appears a character every 8 ms.
    char typed[256];
    const size_t shown = std::min(std::strlen(kStory), size_t(ticks / 8));
    std::memcpy(typed, kStory, shown);
    typed[shown] = '\0';
    gfx_text(frame, nullptr, 40, 60, typed, gfx_rgb(0xF6, 0xE3, 0xC1));

    // A wave: each letter drawn on its own, its row following a sine.
    const char* wave = "letters riding a sine wave ~ {marzipan} ~ 0123456789";
    for (int i = 0; wave[i]; i++) {
        const char letter[2] = {wave[i], '\0'};
        const int y = 170 + int(18 * std::sin(t * 3 + i * 0.35));
        gfx_text(frame, nullptr, 110 + i * 8, y, letter, gfx_rgb(0xA8, 0xD8, 0xA0));
    }

    // A caption on a translucent box that slides through the left edge.
    const int x = int(std::fmod(t * 120, 860)) - 220;
    gfx_fillrect_alpha(frame, x - 6, 276, 212, 40, gfx_rgba(0xFF, 0x8F, 0xB1, 96));
    gfx_text(frame, nullptr, x, 282, "clipped at every edge,\nlike every gfx drawer", 0xFFFFFFFF);

    // Text beyond the frame's right and bottom edges is cut off, not wrapped.
    gfx_text(frame, nullptr, 560, 352, "cut at the corner", gfx_rgb(0xFF, 0xE0, 0xA0));
}

void quit(void*) {}

}  // namespace

int main(int argc, char** argv) {
    app_config app{};
    app.title = "hello_text";
    app.about = "Text with the built-in font.";
    app.draw = draw;
    app.init = init;
    app.quit = quit;
    app.windowed_scale = 2;
    app.png_ms = 1500;
    app.png_replay = true;
    return app_run(argc, argv, &app);
}
