// The asset pictures as PNG files.
#include <stb_image_write.h>

#include <string>

#include "output.h"
#include "raster.h"

bool write_png(const std::string& path, const Picture& picture) {
    std::string bytes;
    // The encoder may deliver its output in several pieces, so each call appends.
    const auto append = [](void* to, void* data, int size) {
        static_cast<std::string*>(to)->append(static_cast<const char*>(data), size_t(size));
    };
    // Rows are packed without padding, so the stride is width times channels; a failed encoding
    // leaves the file untouched.
    return stbi_write_png_to_func(append, &bytes, picture.width, picture.height, picture.channels,
                                  picture.data.data(), picture.width * picture.channels) != 0 &&
           write_file(path, bytes);
}
