// The one translation unit that compiles stb_image_write.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "raster.h"

bool write_png(const std::string& path, const Picture& picture) {
    return stbi_write_png(path.c_str(), picture.width, picture.height, picture.channels,
                          picture.data.data(), picture.width * picture.channels) != 0;
}
