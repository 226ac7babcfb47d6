// Blending, text and rotated images on commands read from the input: coordinates and colours as
// raw 32-bit values, centres, angles and scales as raw doubles, text as raw bytes, and a font
// record whose layout the input sets over a small sheet. Every buffer is exactly as long as the
// engine may write, so AddressSanitizer reports any access outside it.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include <marzipan/gfx.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint32_t> frame(GFX_FRAME_PIXELS);
    static std::vector<uint32_t> canvas(GFX_CANVAS_SIZE * GFX_CANVAS_SIZE);
    static std::vector<uint8_t> texels = [] {
        std::vector<uint8_t> t(4 * 7 * 5);
        for (size_t i = 0; i < t.size(); i++) t[i] = uint8_t(i * 29 + 3);
        return t;
    }();
    static const gfx_image picture{texels.data(), 7, 5};
    uint32_t* dest = frame.data();

    FuzzInput in{data, size};
    for (int command = 0; command < 32 && !in.empty(); command++) {
        const uint8_t op = in.take<uint8_t>();
        const uint32_t colour = in.take<uint32_t>();
        auto i32 = [&in] { return in.take<int32_t>(); };
        auto f64 = [&in] { return in.take<double>(); };
        switch (op % 10) {
            case 0:
                gfx_hline_alpha(dest, i32(), i32(), i32(), colour);
                break;
            case 1:
                gfx_hline_add(dest, i32(), i32(), i32(), colour);
                break;
            case 2:
                gfx_fillrect_alpha(dest, i32(), i32(), i32(), i32(), colour);
                break;
            case 3:
                gfx_fillrect_add(dest, i32(), i32(), i32(), i32(), colour);
                break;
            case 4:
                if (colour & 1)
                    gfx_drawimage_alpha(dest, &picture, i32(), i32());
                else
                    gfx_drawimage_add(dest, &picture, i32(), i32());
                break;
            case 5: {
                const double cx = f64(), cy = f64(), angle = f64(), scale = f64();
                if (colour & 1)
                    gfx_rotateimage_alpha(canvas.data(), &picture, cx, cy, angle, scale);
                else
                    gfx_rotateimage_add(canvas.data(), &picture, cx, cy, angle, scale);
                break;
            }
            case 6:
            case 7: {
                const double cx = f64(), cy = f64(), angle = f64(), scale = f64();
                gfx_drawimage_rotated(dest, &picture, cx, cy, angle, scale, op % 10 == 7);
                break;
            }
            case 8:
            case 9: {
                const int x = i32(), y = i32();
                gfx_font font;
                font.sheet = picture;
                font.glyph_width = in.take<int8_t>(), font.glyph_height = in.take<int8_t>();
                font.first_code = in.take<int16_t>(), font.columns = in.take<int8_t>();
                std::string text;
                for (uint8_t n = in.take<uint8_t>() % 64; n > 0 && !in.empty(); n--)
                    text.push_back(in.take<char>());
                gfx_text(dest, op % 10 == 8 ? nullptr : &font, x, y, text.c_str(), colour);
                break;
            }
        }
    }
    return 0;
}
