// Where the 3D renderers put a projected vertex on the screen: column 320 + 180 x and row
// 320 - 180 y, as doubles; the renderers truncate them toward zero. Private to the renderer.
#pragma once

namespace gfx3d_detail {

constexpr double kScreenOrigin = 320.0;  // the column and row of projected x 0 and y 0
constexpr double kScreenScale = 180.0;   // pixels per projected unit

inline double screen_column(double x) {
    return kScreenOrigin + x * kScreenScale;
}
inline double screen_row(double y) {
    return kScreenOrigin - y * kScreenScale;
}

}  // namespace gfx3d_detail
