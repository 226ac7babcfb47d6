// PNG writing for the scroller's font fixtures.
#include <stb_image_write.h>

#include "scroller_fixture.h"

bool write_font_png(const FontSheet& s, const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    return stbi_write_png(file.c_str(), s.width, s.height, 1, s.bytes.data(), s.width) != 0;
}
