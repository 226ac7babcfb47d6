// The engine gallery: every feature the demo leaves idle, live in a window or, with --png,
// rendered headless into a picture.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "cli_args.h"
#include "example_app.h"
#include "gallery_scene.h"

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
    return png ? example_headless(png, static_cast<uint32_t>(ticks), gallery_frame)
               : example_window("Marzipan engine gallery", gallery_frame);
}
