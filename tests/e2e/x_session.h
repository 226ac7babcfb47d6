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
    pid_t window_manager = -1;
    std::string display;  // ":N", chosen by the server itself (-displayfd)
    Display* dpy = nullptr;
};

struct x_screen {
    int width = 1920, height = 1080;
    // Fullscreen is the window manager's job (_NET_WM_STATE_FULLSCREEN): without one a window
    // keeps its size. The tests that need one run evilwm, which honours the request.
    bool window_manager = false;
};

// Starts Xvfb with one screen of depth 24 on a free display and connects to it.
bool x_start(x_session* x, std::string* error, const x_screen& screen = {});
// Disconnects and stops the window manager and the server.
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

// Waits up to timeout_ms until the window titled `title` is width x height; false if it never
// was. The window is looked up anew each time: SDL may replace a new window by another of the
// same title while it sets up its framebuffer.
bool x_wait_for_size(x_session* x, const std::string& title, int width, int height, int timeout_ms);

// Sends the window manager's close request (WM_PROTOCOLS / WM_DELETE_WINDOW) to `window`.
void x_request_close(x_session* x, unsigned long window);
