// A private X server (Xvfb) for end-to-end tests, and the few Xlib requests the tests need:
// find a window by title, read its geometry, grab the screen, ask a window to close.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

struct x_session {
    pid_t server = -1;
    std::string display;  // ":N", chosen by the server itself (-displayfd)
    Display* dpy = nullptr;
};

// Starts Xvfb with one 1920x1080x24 screen on a free display and connects to it.
bool x_start(x_session* x, std::string* error);
// Disconnects and stops the server.
void x_stop(x_session* x);

// The first viewable window whose WM_NAME is exactly `title`, searched until timeout_ms; 0 if
// none appeared.
unsigned long x_find_window(x_session* x, const std::string& title, int timeout_ms);

struct x_geometry {
    int x, y, width, height;
};
x_geometry x_window_geometry(x_session* x, unsigned long window);

// The whole screen as 0xRRGGBB values, row by row.
struct x_screenshot {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int px, int py) const { return rgb[static_cast<size_t>(py) * width + px]; }
};
x_screenshot x_grab_screen(x_session* x);
// A rectangle of the screen, the same way.
x_screenshot x_grab(x_session* x, int left, int top, int width, int height);
bool x_save_png(const x_screenshot& shot, const std::string& path);

// Sends the window manager's close request (WM_PROTOCOLS / WM_DELETE_WINDOW) to `window`.
void x_request_close(x_session* x, unsigned long window);
