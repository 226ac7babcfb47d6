// A user's own effect on the installed app layer: drawn from the moment it is given (its ticks
// and its timeline step, both also written into the first two pixels, as RGB), shown, drawn
// headless or recorded by app_run. The music comes from $CONSUMER_MUSIC when it is set.
//   consumer_app --draw-raw FILE TICKS STEP   the frame for that moment, as RGB24, into FILE
//   consumer_app [app options]                 as app_run reads them
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <marzipan/app.h>

namespace {
void draw(uint32_t* frame, const app_frame* f, void*) {
    gfx_cls(frame, 0x102030FF);
    const int x = static_cast<int>(f->ticks % 600), y = static_cast<int>(f->step % 320);
    gfx_fillcircle(frame, 20 + x, 20 + y, 18, 0xFFB347FF);
    gfx_line(frame, 0, GFX_HEIGHT - 1, x, 0, 0xA8D8FFFF);
    frame[0] = (f->ticks & 0xFFFFFFu) << 8 | 0xFF;
    frame[1] = static_cast<uint32_t>(f->step & 0xFFFFFFu) << 8 | 0xFF;
}

int draw_raw(const char* path, const char* ticks, const char* step) {
    static uint32_t frame[GFX_FRAME_PIXELS];
    const app_frame f{static_cast<uint32_t>(std::strtoul(ticks, nullptr, 10)),
                      std::strtoull(step, nullptr, 10), 0};
    draw(frame, &f, nullptr);
    std::FILE* out = std::fopen(path, "wb");
    if (!out) return 1;
    for (uint32_t p : frame) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 24),
                                      static_cast<unsigned char>(p >> 16),
                                      static_cast<unsigned char>(p >> 8)};
        std::fwrite(rgb, 1, 3, out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && !std::strcmp(argv[1], "--draw-raw"))
        return draw_raw(argv[2], argv[3], argv[4]);
    app_config app{};
    app.title = "consumer_app";
    app.draw = draw;
    app.music = std::getenv("CONSUMER_MUSIC");
    return app_run(argc, argv, &app);
}
