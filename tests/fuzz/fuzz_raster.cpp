// The 2D primitives and the 3D triangle fillers, on commands read from the input: coordinates,
// sizes and colours as raw 32-bit values; projected corners, depths and light as raw doubles
// (NaN, infinities and huge values included). Every buffer is exactly as long as the engine
// may write, so AddressSanitizer reports any write outside it.
#include <vector>

#include "fuzz_input.h"
#include <marzipan/gfx.h>
#include <marzipan/gfx3d.h>

namespace {

gfx3d_tvertex corner(FuzzInput& in) {
    gfx3d_tvertex v;
    v.projected = {in.take<double>(), in.take<double>(), in.take<double>()};
    v.intensity = in.take<double>();
    v.u = in.take<int32_t>();
    v.v = in.take<int32_t>();
    return v;
}

// A projected corner at a whole screen position: column 320 + 180 x, row 320 - 180 y. Reaches
// the triangles too big for one walk far more often than raw doubles do.
gfx3d_tvertex corner_at_pixel(FuzzInput& in) {
    const int32_t col = in.take<int16_t>(), row = in.take<int16_t>();
    return {{(col + 0.5 - 320.0) / 180.0, (320.0 - row - 0.5) / 180.0, 1.0 + in.take<uint8_t>()},
            in.take<uint8_t>() / 128.0,
            in.take<int16_t>(),
            in.take<int16_t>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint32_t> frame(GFX_FRAME_PIXELS);
    static std::vector<double> depth(GFX_FRAME_PIXELS);
    static std::vector<uint32_t> canvas(GFX_CANVAS_SIZE * GFX_CANVAS_SIZE);
    static uint8_t texels[4 * 5 * 3] = {1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 11, 12, 13, 14, 15};
    static const gfx_image texture{texels, 5, 3};
    uint32_t* dest = frame.data();
    double* z = depth.data();
    gfx3d_clear_zbuffer(z);

    FuzzInput in{data, size};
    for (int command = 0; command < 48 && !in.empty(); command++) {
        const uint8_t op = in.take<uint8_t>();
        const uint32_t colour = in.take<uint32_t>();
        auto i32 = [&in] { return in.take<int32_t>(); };
        switch (op % 16) {
            case 0:
                gfx_putpixel(dest, i32(), i32(), colour);
                break;
            case 1:
                gfx_hline(dest, i32(), i32(), i32(), colour);
                break;
            case 2:
                gfx_fillrect(dest, i32(), i32(), i32(), i32(), colour);
                break;
            case 3:
                gfx_line(dest, i32(), i32(), i32(), i32(), colour);
                break;
            case 4:
                gfx_rect(dest, i32(), i32(), i32(), i32(), colour);
                break;
            case 5:
                gfx_circle(dest, i32(), i32(), i32(), colour);
                break;
            case 6:
                gfx_fillcircle(dest, i32(), i32(), i32(), colour);
                break;
            case 7:
                gfx_tri(dest, i32(), i32(), i32(), i32(), i32(), i32(), colour);
                break;
            case 8:
                gfx_filltri(dest, i32(), i32(), i32(), i32(), i32(), i32(), colour);
                break;
            case 9: {
                const gfx3d_tvertex a = corner(in), b = corner(in), c = corner(in);
                gfx3d_gouraud_tri(dest, z, a, b, c, colour);
                break;
            }
            case 10: {
                const gfx3d_tvertex a = corner(in), b = corner(in), c = corner(in);
                gfx3d_gouraud_tex_tri(dest, z, &texture, a, b, c);
                break;
            }
            case 11: {
                const gfx3d_tvertex a = corner(in), b = corner(in), c = corner(in);
                gfx3d_flat_tri(dest, z, a.projected, b.projected, c.projected, colour);
                break;
            }
            case 12:
            case 13: {
                const gfx3d_tvertex a = corner_at_pixel(in), b = corner_at_pixel(in),
                                    c = corner_at_pixel(in);
                if (op % 16 == 12)
                    gfx3d_gouraud_tri(dest, z, a, b, c, colour);
                else
                    gfx3d_gouraud_tex_tri(dest, z, &texture, a, b, c);
                break;
            }
            case 14: {
                const double cx = in.take<double>(), cy = in.take<double>();
                const double angle = in.take<double>(), scale = in.take<double>();
                gfx_rotateimage(canvas.data(), &texture, cx, cy, angle, scale);
                break;
            }
            case 15:
                gfx_drawimage(dest, &texture, i32(), i32());
                break;
        }
    }
    return 0;
}
