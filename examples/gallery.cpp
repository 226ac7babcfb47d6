// The engine gallery: every feature the demo leaves idle, live in a window or, with --png,
// rendered headless into a picture.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "cli_args.h"
#include "display_check.h"
#include "gallery_scene.h"
#include <marzipan/gfx.h>
#include "png_write.h"

namespace {

constexpr const char* kUsage =
    "usage: gallery [--assets DIR]                             live, in a window\n"
    "       gallery [--assets DIR] --png OUT.png [--ticks MS]  one frame, headless\n"
    "\n"
    "  --assets DIR   where gallery_lantern.png and gallery_clip.mpg are (default: the build's)\n"
    "  --png OUT.png  write the frame at clock time MS into OUT.png instead of opening a window\n"
    "  --ticks MS     the clock time of that frame, 0 to 60000 ms (default 2500)\n"
    "  -h, --help     print this help and exit\n"
    "\n"
    "Keys: Escape quits.\n";

// Headless frames replay the clock from 0 in 60 Hz steps, so the bound keeps a run short: one
// minute of clock time is 3,750 frames, a few seconds of drawing.
constexpr int64_t kMaxTicks = 60000;
// Window start-up failures end the program with the status the demo gives them.
constexpr int kStartupFailure = 255;

uint32_t frame[GFX_FRAME_PIXELS];

// Headless: the clock advances in 60 Hz steps so the clip plays as it would live.
int render_png(const char* path, uint32_t ticks) {
    for (uint32_t t = 0; t < ticks; t += 1000 / 60) gallery_frame(frame, t);
    gallery_frame(frame, ticks);
    if (!write_png_frame(path, GFX_WIDTH, GFX_HEIGHT, frame)) {
        std::printf("could not write %s\n", path);
        return 1;
    }
    return 0;
}

int run_window() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::printf("error initializing SDL: %s\n", SDL_GetError());
        return kStartupFailure;
    }
    if (sdl_display_missing()) {
        std::printf("%s\n", kNoDisplayMessage);
        return kStartupFailure;
    }
    SDL_Window* window = SDL_CreateWindow("Marzipan engine gallery", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, GFX_WIDTH * 2, GFX_HEIGHT * 2,
                                          SDL_WINDOW_RESIZABLE);
    if (!window) {
        std::printf("Failed to create window: %s\n", SDL_GetError());
        return kStartupFailure;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_RenderSetLogicalSize(renderer, GFX_WIDTH, GFX_HEIGHT);
    SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888,
                                             SDL_TEXTUREACCESS_STREAMING, GFX_WIDTH, GFX_HEIGHT);
    for (bool running = true; running;) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT ||
                (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE))
                running = false;
        gallery_frame(frame, SDL_GetTicks());
        SDL_UpdateTexture(texture, nullptr, frame, GFX_WIDTH * 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    SDL_Quit();
    return 0;
}

// A missing input leaves its panel empty; each one gets a line so that an empty panel is
// never a mystery.
void report_missing_inputs(const std::string& dir) {
    for (const char* name : {GALLERY_IMAGE_FILE, GALLERY_CLIP_FILE}) {
        const std::filesystem::path file = std::filesystem::path(dir) / name;
        std::error_code ec;
        if (!std::filesystem::exists(file, ec))
            std::fprintf(stderr, "gallery: %s is missing; its panel stays empty\n", file.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* assets = GALLERY_ASSET_DIR;
    const char* png = nullptr;
    const char* ticks_text = nullptr;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (cli_is_help(arg)) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        const char** value = !std::strcmp(arg, "--assets")  ? &assets
                             : !std::strcmp(arg, "--png")   ? &png
                             : !std::strcmp(arg, "--ticks") ? &ticks_text
                                                            : nullptr;
        if (!value) {
            const char* what = arg[0] == '-' ? "unknown option '" : "unexpected argument '";
            return cli_usage_error("gallery", what + std::string(arg) + "'");
        }
        if (i + 1 >= argc) return cli_usage_error("gallery", std::string(arg) + " needs a value");
        *value = argv[++i];
    }
    int64_t ticks = 2500;
    if (ticks_text && !cli_parse_int(ticks_text, 0, kMaxTicks, &ticks))
        return cli_usage_error("gallery", std::string("--ticks: '") + ticks_text +
                                              "' is not a whole number from 0 to " +
                                              std::to_string(kMaxTicks));
    if (ticks_text && !png) return cli_usage_error("gallery", "--ticks needs --png");
    if (png && !*png) return cli_usage_error("gallery", "--png: empty file name");
    std::error_code ec;
    if (!std::filesystem::is_directory(assets, ec))
        return cli_usage_error("gallery",
                               std::string("--assets: '") + assets + "' is not a directory");
    report_missing_inputs(assets);
    gallery_init(assets);
    return png ? render_png(png, static_cast<uint32_t>(ticks)) : run_window();
}
