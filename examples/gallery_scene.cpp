#include "gallery_scene.h"

#include <cmath>
#include <string>

#include "gallery_label.h"
#include "gallery_meshes.h"
#include <marzipan/gfx.h>
#include <marzipan/gfx3d.h>
#include <marzipan/video.h>

namespace {

constexpr uint32_t kFrameBackground = 0x0B0612FF;
constexpr uint32_t kBorder = 0x6B4E8AFF;
constexpr uint32_t kPanelTop = 0x2A1740FF;
constexpr uint32_t kPanelBottom = 0x120A1EFF;
constexpr uint32_t kPink = 0xFF8FB1FF, kCream = 0xF6E3C1FF, kPistachio = 0xA8D8A0FF;
constexpr uint32_t kLantern = 0xFFB347FF, kSky = 0xA8D8FFFF;
// Light from the upper left, on the viewer's side.
constexpr vec3 kToLight = {-0.45, 0.6, -0.65};

// Panels are drawn into a scratch frame and their window copied out, so that nothing one
// panel draws spills into another. 2D panels put their window's top-left here; 3D panels
// centre theirs on the projection centre (column 320, row 140).
constexpr int kWindow2dX = 200, kWindow2dY = 100;
constexpr int kCentreColumn = 320, kCentreRow = 140;

uint32_t scratch[GFX_FRAME_PIXELS];
double zbuffer[GFX_FRAME_PIXELS];
uint32_t rotate_canvas[GFX_CANVAS_SIZE * GFX_CANVAS_SIZE];
uint32_t video_canvas[GFX_CANVAS_SIZE * GFX_CANVAS_SIZE];

gfx_image lantern;
std::string clip_path;
video_player player;
bool clip_showed_a_picture = false;
shaded_mesh torus;
gfx3d_mesh sphere;
gfx3d_mesh stars[3];
constexpr uint32_t kStarColours[3] = {0xFFFFFFFF, kSky, 0xFFE7A8FF};

uint32_t rgb(double r, double g, double b) {
    auto byte = [](double v) { return uint32_t(std::fmin(std::fmax(v, 0.0), 1.0) * 255.0); };
    return byte(r) << 24 | byte(g) << 16 | byte(b) << 8 | 0xFF;
}

// A soft cyclic palette from pink through cream to pistachio and lilac.
uint32_t pastel(double phase) {
    const double a = 2 * M_PI * phase;
    return rgb(0.78 + 0.22 * std::cos(a), 0.70 + 0.22 * std::cos(a - 2.1),
               0.72 + 0.25 * std::cos(a - 4.2));
}

uint32_t blend(uint32_t a, uint32_t b, double t) {
    auto ch = [&](int shift) {
        const double x = (a >> shift & 0xFF) * (1 - t) + (b >> shift & 0xFF) * t;
        return uint32_t(x) << shift;
    };
    return ch(24) | ch(16) | ch(8) | 0xFF;
}

// Fills rows y..y+h-1 of a buffer with row stride `stride` with the panel gradient.
void fill_gradient(uint32_t* dest, int stride, int x, int y, int w, int h, uint32_t top,
                   uint32_t bottom) {
    for (int row = 0; row < h; row++) {
        const uint32_t c = blend(top, bottom, h > 1 ? double(row) / (h - 1) : 0.0);
        uint32_t* p = dest + (y + row) * stride + x;
        for (int col = 0; col < w; col++) p[col] = c;
    }
}

// Copies a w x h window at (sx, sy) of a buffer with row stride `stride` to (dx, dy) of frame.
void copy_window(uint32_t* frame, const uint32_t* src, int stride, int sx, int sy, int w, int h,
                 int dx, int dy) {
    for (int row = 0; row < h; row++)
        for (int col = 0; col < w; col++)
            frame[(dy + row) * GFX_WIDTH + dx + col] = src[(sy + row) * stride + sx + col];
}

// The scratch window of a panel: its gradient filled, its origin returned.
struct Window {
    int x, y;
};
Window open_window_2d(const gallery_panel& p) {
    fill_gradient(scratch, GFX_WIDTH, kWindow2dX, kWindow2dY, p.w, p.h, kPanelTop, kPanelBottom);
    return {kWindow2dX, kWindow2dY};
}
Window open_window_3d(const gallery_panel& p, uint32_t top, uint32_t bottom) {
    const Window w = {kCentreColumn - p.w / 2, kCentreRow - p.h / 2};
    fill_gradient(scratch, GFX_WIDTH, w.x, w.y, p.w, p.h, top, bottom);
    gfx3d_clear_zbuffer(zbuffer);
    return w;
}
void close_window(uint32_t* frame, const gallery_panel& p, Window w) {
    copy_window(frame, scratch, GFX_WIDTH, w.x, w.y, p.w, p.h, p.x, p.y);
}

void draw_rotate(uint32_t* frame, double t) {
    const gallery_panel& p = gallery_panels[GALLERY_ROTATE];
    fill_gradient(rotate_canvas, GFX_CANVAS_SIZE, 0, 0, GFX_CANVAS_SIZE, GFX_CANVAS_SIZE, kPanelTop,
                  kPanelBottom);
    const double scale = 1.0 + 0.45 * std::sin(t * 0.0009);
    gfx_rotateimage(rotate_canvas, &lantern, lantern.width / 2.0, lantern.height / 2.0, t * 0.0008,
                    scale);
    copy_window(frame, rotate_canvas, GFX_CANVAS_SIZE, 0, 0, p.w, p.h, p.x, p.y);
}

void restart_clip() {
    video_close(&player);
    video_open(clip_path.c_str(), &player);
    clip_showed_a_picture = false;
}

void draw_video(uint32_t* frame, uint32_t ticks) {
    const gallery_panel& p = gallery_panels[GALLERY_VIDEO];
    uint8_t* canvas = reinterpret_cast<uint8_t*>(video_canvas);
    video_frame(&player, canvas, ticks);
    if (player.frame) clip_showed_a_picture = true;
    // The player does not rewind: at the end of the stream the gallery opens the clip again.
    if (clip_showed_a_picture && !player.frame) {
        restart_clip();
        video_frame(&player, canvas, ticks);
    }
    fill_gradient(frame, GFX_WIDTH, p.x, p.y, p.w, p.h, kPanelTop, kPanelBottom);
    const int top = p.y + (p.h - GALLERY_CLIP_HEIGHT) / 2;
    copy_window(frame, video_canvas, GFX_CANVAS_SIZE, 0, 0, GALLERY_CLIP_WIDTH, GALLERY_CLIP_HEIGHT,
                p.x, top);
}

void draw_shapes(uint32_t* frame, double t) {
    const gallery_panel& p = gallery_panels[GALLERY_SHAPES];
    const Window w = open_window_2d(p);
    const int ox = w.x, oy = w.y;
    // Lines: a turning burst of spokes.
    for (int i = 0; i < 28; i++) {
        const double a = t * 0.0004 + i * 2 * M_PI / 28;
        const double len = 34 + 10 * std::sin(t * 0.002 + i * 0.9);
        gfx_line(scratch, ox + 60, oy + 58, ox + 60 + int(len * std::cos(a)),
                 oy + 58 + int(len * std::sin(a)), pastel(i / 28.0 + t * 0.0001));
    }
    // Circles: ripples spreading from the centre, with discs orbiting through them.
    const int cx = ox + 180, cy = oy + 58;
    for (int k = 0; k < 5; k++) {
        const int r = 4 + (int(t / 35.0) + k * 10) % 50;
        gfx_circle(scratch, cx, cy, r, blend(kSky, kPanelTop, r / 60.0));
    }
    for (int k = 0; k < 7; k++) {
        const double a = t * 0.0012 + k * 2 * M_PI / 7;
        gfx_fillcircle(scratch, cx + int(36 * std::cos(a)), cy + int(24 * std::sin(a)), 2 + k,
                       pastel(k / 7.0));
    }
    gfx_fillcircle(scratch, cx, cy, 9 + int(3 * std::sin(t * 0.004)), kLantern);
    // Triangles: a solid one turning inside a counter-turning outline.
    const int tx = ox + 60, ty = oy + 142;
    auto corner = [&](double a, double r, int i) {
        const double c = a + i * 2 * M_PI / 3;
        return std::pair{tx + int(r * std::cos(c)), ty + int(r * std::sin(c))};
    };
    for (int layer = 0; layer < 3; layer++) {
        const double a = t * 0.001 * (layer % 2 ? -1 : 1) + layer;
        const double r = 40 - layer * 12;
        const auto [x0, y0] = corner(a, r, 0);
        const auto [x1, y1] = corner(a, r, 1);
        const auto [x2, y2] = corner(a, r, 2);
        const uint32_t colours[3] = {kPink, kCream, kPistachio};
        gfx_filltri(scratch, x0, y0, x1, y1, x2, y2, colours[layer]);
        const auto [u0, v0] = corner(-a, r + 6, 0);
        const auto [u1, v1] = corner(-a, r + 6, 1);
        const auto [u2, v2] = corner(-a, r + 6, 2);
        gfx_tri(scratch, u0, v0, u1, v1, u2, v2, blend(colours[layer], kPanelTop, 0.4));
    }
    // Rectangles: nested outlines breathing in and out.
    for (int k = 0; k < 8; k++) {
        const int half = 6 + k * 6 + int(4 * std::sin(t * 0.003 - k * 0.6));
        gfx_rect(scratch, ox + 180 - half, oy + 142 - half * 3 / 4, 2 * half, half * 3 / 2,
                 pastel(0.5 + k / 16.0));
    }
    close_window(frame, p, w);
}

void draw_image(uint32_t* frame, double t) {
    const gallery_panel& p = gallery_panels[GALLERY_IMAGE];
    const Window w = open_window_2d(p);
    // A chequered floor shows that transparent pixels leave the destination alone.
    for (int y = 0; y < p.h; y += 13)
        for (int x = 0; x < p.w; x += 13)
            if ((x / 13 + y / 13) % 2) gfx_fillrect(scratch, w.x + x, w.y + y, 13, 13, 0x342050FF);
    const int x = (p.w - lantern.width) / 2 + int(42 * std::sin(t * 0.0011));
    const int y = (p.h - lantern.height) / 2 + int(30 * std::sin(t * 0.0017));
    gfx_drawimage(scratch, &lantern, w.x + x, w.y + y);
    close_window(frame, p, w);
}

// Tilted towards the viewer so that rings show their hole, then turning.
mat4 spin(double t, double x_speed, double y_speed, double scale, vec3 at) {
    mat4 m;
    mat4_identity(&m);
    mat4_scale(&m, scale);
    mat4_rotate_z(&m, t * 0.0005);
    mat4_rotate_x(&m, 0.6 * std::sin(t * x_speed) + 0.3);
    mat4_rotate_y(&m, t * y_speed);
    mat4_translate(&m, at);
    return m;
}

// Shade k of GALLERY_SHADES: from the shadow colour through the base to a highlight.
uint32_t shade_colour(int k, uint32_t shadow, uint32_t base, uint32_t highlight) {
    const double light = (k + 0.5) / GALLERY_SHADES;
    return light < 0.7 ? blend(shadow, base, light / 0.7)
                       : blend(base, highlight, (light - 0.7) / 0.3);
}

void draw_torus(const mat4& model, uint32_t shadow, uint32_t base, uint32_t highlight) {
    sort_faces_by_light(&torus, &model, kToLight);
    for (int k = 0; k < GALLERY_SHADES; k++)
        gfx3d_flat_mesh(scratch, zbuffer, torus.shade[k], &model,
                        shade_colour(k, shadow, base, highlight));
}

void draw_flat(uint32_t* frame, double t) {
    const gallery_panel& p = gallery_panels[GALLERY_FLAT];
    const Window w = open_window_3d(p, kPanelTop, kPanelBottom);
    draw_torus(spin(t, 0.0007, 0.0011, 1.0, {0, 0, 4.4}), 0x3A1E2EFF, kPink, 0xFFF3E0FF);
    close_window(frame, p, w);
}

void draw_points(uint32_t* frame, double t) {
    const gallery_panel& p = gallery_panels[GALLERY_POINTS];
    const Window w = open_window_3d(p, kPanelTop, kPanelBottom);
    // A small ring inside the cloud: dots behind it are hidden by the depth buffer.
    draw_torus(spin(t, 0.0013, 0.0006, 0.45, {0, 0, 3.4}), 0x4A2A1EFF, kLantern, kCream);
    const mat4 model = spin(t, 0.0003, 0.0009, 1.0, {0, 0, 3.4});
    gfx3d_point_mesh(scratch, zbuffer, sphere, &model, kPistachio);
    close_window(frame, p, w);
}

void draw_stars(uint32_t* frame, uint32_t ticks) {
    const gallery_panel& p = gallery_panels[GALLERY_STARS];
    const Window w = open_window_3d(p, 0x05030AFF, 0x140A24FF);
    // The slab [0, 1) of model z maps to view depth 7.6 down to 1.6: stars fly at the viewer
    // and grow to discs of radius 5 before they wrap back to the far end.
    mat4 model;
    mat4_identity(&model);
    model.m[0] = 2.4;
    model.m[5] = 2.4;
    model.m[10] = -6.0;
    model.m[11] = 7.6;
    for (int k = 0; k < 3; k++)
        gfx3d_point_mesh_starfield(scratch, zbuffer, stars[k], &model, kStarColours[k], ticks);
    close_window(frame, p, w);
}

}  // namespace

void gallery_init(const char* asset_dir) {
    const std::string dir = std::string(asset_dir) + "/";
    gfx_loadimage((dir + GALLERY_IMAGE_FILE).c_str(), &lantern);
    if (!lantern.data) lantern = {};  // draws nothing
    clip_path = dir + GALLERY_CLIP_FILE;
    video_open(clip_path.c_str(), &player);
    fill_gradient(video_canvas, GFX_CANVAS_SIZE, 0, 0, GFX_CANVAS_SIZE, GFX_CANVAS_SIZE, 0x000000FF,
                  0x000000FF);
    build_torus(&torus, 1.0, 0.42, 36, 18);
    build_point_sphere(&sphere, 700, 1.25);
    for (int k = 0; k < 3; k++) build_star_slab(&stars[k], 110, 7u + 31u * k);
}

void gallery_frame(uint32_t* frame, uint32_t ticks) {
    const double t = ticks;
    gfx_cls(frame, kFrameBackground);
    draw_rotate(frame, t);
    draw_video(frame, ticks);
    draw_shapes(frame, t);
    draw_image(frame, t);
    draw_flat(frame, t);
    draw_points(frame, t);
    draw_stars(frame, ticks);
    for (const gallery_panel& p : gallery_panels) {
        gfx_rect(frame, p.x - 1, p.y - 1, p.w + 2, p.h + 2, kBorder);
        draw_label(frame, p.x, p.y, p.label);
    }
}
