// The scroller's font sheet: 944 x 20 grey pixels, glyph k (code 32 + k) in columns 16k to
// 16k + 15. Each 7 x 9 glyph is doubled to 14 x 18 and given a one-pixel shadow to the right
// and below, which thickens every stroke: 15 x 19 pixels of ink at most, one column and one row
// free for the gap to the next glyph.
#include "assets.h"
#include "pixel_font.h"
#include "raster.h"

bool write_font_sheet(const std::string& path) {
    constexpr int kCell = 16, kHeight = 20, kCount = kLastGlyph - kFirstGlyph + 1;
    Picture sheet(kCell * kCount, kHeight, 1);
    const uint8_t ink = 255;
    for (int k = 0; k < kCount; k++) {
        char code = char(kFirstGlyph + k);
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kCell; x++) {
                // Non-negative arguments only: -1 / 2 would truncate to column 0.
                auto doubled = [&](int px, int py) { return glyph_ink(code, px / 2, py / 2); };
                bool on =
                    doubled(x, y) || (x > 0 && doubled(x - 1, y)) || (y > 0 && doubled(x, y - 1));
                if (on) sheet.put(kCell * k + x, y, &ink);
            }
    }
    return write_png(path, sheet);
}
