// assetgen OUTPUT_DIR: writes every asset file of the demo into OUTPUT_DIR. The output depends
// on nothing but this program: two runs give identical bytes.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "assets.h"
#include "cli_args.h"
#include "cli_table.h"
#include "models.h"
#include "output.h"

namespace {

constexpr const char* kUsage =
    "usage: assetgen OUTPUT_DIR\n"
    "Writes every asset of the demo (models, pictures, font sheet, music) into OUTPUT_DIR,\n"
    "making it if needed. Two runs give identical bytes.\n"
    "\n"
    "  -h, --help  print this help and exit\n";

bool write_model(const std::string& path, const Model& model, const char* what) {
    return write_file(path, to_obj(model, what));
}

}  // namespace

int main(int argc, char** argv) {
    // A directory name that starts with '-' is a mistyped option far more often than a wish:
    // the table refuses it rather than filling it with 13 MB of assets.
    std::vector<const char*> dirs;
    std::string error;
    switch (cli_parse(argc, argv, nullptr, 0, nullptr, &dirs, 1, &error)) {
        case cli_result::help:
            std::fputs(kUsage, stdout);
            return 0;
        case cli_result::error:
            return cli_usage_error("assetgen", error);
        case cli_result::ok:
            break;
    }
    const char* out = dirs.empty() ? nullptr : dirs[0];
    if (!out) return cli_usage_error("assetgen", "no OUTPUT_DIR given");
    if (!*out) return cli_usage_error("assetgen", "OUTPUT_DIR is empty");
    std::error_code ignored;  // a directory that cannot be made shows up as a failed write
    std::filesystem::create_directories(out, ignored);
    const std::string dir = std::string(out) + "/";
    Model monitor, screen;
    build_monitor(monitor, screen, kScreenWidth, kScreenHeight);
    bool ok =
        write_model(dir + "quillon_cake.obj", build_quillon_cake(), "chocolate birthday cake") &&
        write_model(dir + "mowl_cake.obj", build_mowl_cake(), "strawberry birthday cake") &&
        write_model(dir + "purplehaj.obj", build_shark(), "purple plush shark") &&
        write_model(dir + "sheep.obj", build_sheep(), "sheep") &&
        write_model(dir + "crt.obj", monitor, "CRT monitor") &&
        write_model(dir + "crtscr.obj", screen, "CRT monitor screen, first picture") &&
        write_model(dir + "crtscr2.obj", screen, "CRT monitor screen, second picture") &&
        write_screen_pictures(dir + "jarig_1.png", dir + "jarig_2.png") &&
        write_font_sheet(dir + "coolepicfont.png") && write_music(dir + "marzipan.wav");
    if (!ok) {
        std::fprintf(stderr, "assetgen: could not write the assets into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
