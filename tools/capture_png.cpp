/*
 * Gathers the pieces stb_image_write passes to its callback into one vector, building the PNG in
 * memory.
 */
#include "capture_png.h"

#include <stb_image_write.h>

namespace {
void append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

std::vector<uint8_t> encode_png(const uint8_t* data, int width, int height, int channels,
                                int stride) {
    std::vector<uint8_t> out;
    // Failure yields an empty vector, never a truncated PNG.
    if (!stbi_write_png_to_func(append, &out, width, height, channels, data, stride)) out.clear();
    return out;
}
