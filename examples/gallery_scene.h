// The gallery: every engine feature the demo leaves idle, one labelled panel each, drawn into a
// 640 x 360 frame.
#pragma once

#include <cstdint>

// Picture and clip file names inside the asset directory (both made at build time).
constexpr const char* GALLERY_IMAGE_FILE = "gallery_lantern.png";
constexpr const char* GALLERY_CLIP_FILE = "gallery_clip.mpg";
constexpr int GALLERY_CLIP_WIDTH = 192;
constexpr int GALLERY_CLIP_HEIGHT = 144;

// Where a panel sits in the frame.
struct gallery_panel {
    int x, y, w, h;
    const char* label;
};
// The two 192 x 192 canvases and the shapes on top; image and 3D panels below.
inline constexpr gallery_panel gallery_panels[] = {
    {4, 4, 192, 192, "ROTATE AND SCALE"},
    {200, 4, 192, 192, "MPEG-1 VIDEO"},
    {396, 4, 240, 192, "LINES RECTS CIRCLES DISCS TRIANGLES"},
    {4, 200, 155, 156, "IMAGE"},
    {163, 200, 155, 156, "FLAT MESH"},
    {322, 200, 155, 156, "POINT MESH"},
    {481, 200, 155, 156, "STARFIELD"},
};
enum gallery_panel_index {
    GALLERY_ROTATE,
    GALLERY_VIDEO,
    GALLERY_SHAPES,
    GALLERY_IMAGE,
    GALLERY_FLAT,
    GALLERY_POINTS,
    GALLERY_STARS
};

// Loads the picture and opens the clip from asset_dir and builds the meshes. Missing files
// leave their panels empty; the video player prints its own message.
void gallery_init(const char* asset_dir);
// Draws the whole gallery for the clock time `ticks` (ms). The clip advances with the clock
// and starts again from its beginning when it ends.
void gallery_frame(uint32_t* frame, uint32_t ticks);
