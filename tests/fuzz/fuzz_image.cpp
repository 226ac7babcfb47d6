// Image files through gfx_loadimage, then drawn and rotated: whatever the file declares, a
// loaded image stays within the size limits and draws inside its destination.
#include <cstdlib>
#include <vector>

#include "fuzz_input.h"
#include <marzipan/gfx.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint32_t> frame(GFX_FRAME_PIXELS);
    static std::vector<uint32_t> canvas(GFX_CANVAS_SIZE * GFX_CANVAS_SIZE);
    const std::string& path = fuzz_file("image");
    if (!write_fuzz_file(path, data, size)) return 0;

    gfx_image image{nullptr, 0, 0};
    gfx_loadimage(path.c_str(), &image);
    if (image.data) {
        FUZZ_CHECK(image.width > 0 && image.height > 0);
        FUZZ_CHECK(image.width <= GFX_IMAGE_MAX_SIDE && image.height <= GFX_IMAGE_MAX_SIDE);
        FUZZ_CHECK(int64_t(image.width) * image.height <= GFX_IMAGE_MAX_PIXELS);
    }
    // A failed decode may leave a size without pixels: drawing must cope with that too.
    gfx_drawimage(frame.data(), &image, 0, 0);
    gfx_drawimage(frame.data(), &image, -image.width / 2, -image.height / 2);
    gfx_drawimage(frame.data(), &image, 630, 350);
    gfx_rotateimage(canvas.data(), &image, 96.0, 96.0, 0.7, 1.5);
    gfx_rotateimage(canvas.data(), &image, 10.0, 180.0, -2.0, -0.3);
    std::free(image.data);
    return 0;
}
