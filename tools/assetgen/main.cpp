// assetgen OUTPUT_DIR: writes every asset file of the demo into OUTPUT_DIR. The output depends
// on nothing but this program: two runs give identical bytes.
#include <cstdio>
#include <filesystem>
#include <string>

#include "assets.h"
#include "models.h"

namespace {

bool write_text(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

bool write_model(const std::string& path, const Model& model, const char* what) {
    return write_text(path, to_obj(model, what));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    std::error_code ignored;  // a directory that cannot be made shows up as a failed write
    std::filesystem::create_directories(argv[1], ignored);
    const std::string dir = std::string(argv[1]) + "/";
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
