/*
 * Runs a throwaway X server as a child process and drives it through one Xlib connection, both
 * kept in the x_session that every call takes. x_start forks the server, learns its display number
 * over a pipe, connects, and starts a window manager if the screen asks for one; x_stop undoes
 * this and also serves as the cleanup for a start that failed halfway. Between the two, windows
 * are found by polling the window tree, pixels come from the root window, and failed X requests
 * show up only as null, zero or empty results.
 */
#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "capture_png.h"

namespace {
// Reads the display number Xvfb writes to the -displayfd pipe once it accepts clients.
std::string read_display_number(int fd, int timeout_ms) {
    // Digits count only once the newline arrives: "9", "9", "\n" gives "99", while a pipe that
    // closes early gives the empty string, which the caller takes as failure.
    std::string digits;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        char c;
        const ssize_t n = read(fd, &c, 1);
        if (n == 1 && c == '\n') return digits;
        if (n == 1) digits += c;
        if (n == 0) break;  // the server ended
        if (n < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return "";
}

// Searches depth first, testing a window before its children. The recursion matters under a window
// manager, which may put the client's window inside a frame instead of directly below the root.
unsigned long find_named(Display* dpy, Window w, const std::string& title) {
    char* name = nullptr;
    if (XFetchName(dpy, w, &name) && name) {
        const bool match = title == name;
        XFree(name);
        XWindowAttributes a;
        if (match && XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    unsigned long found = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; i++)
            found = find_named(dpy, children[i], title);
        if (children) XFree(children);
    }
    return found;
}
// Windows of the client under test come and go while the tests walk the tree; a request on
// one that has just gone must fail quietly instead of ending the test process.
int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

// Runs the window manager on x->display and waits until it has announced itself on the root
// window (_NET_SUPPORTING_WM_CHECK).
bool start_window_manager(x_session* x, std::string* error) {
    x->window_manager = fork();
    if (x->window_manager == 0) {
        // This setting survives the exec, so the window manager ends with its parent too.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, 1);
            dup2(quiet, 2);
        }
        setenv("DISPLAY", x->display.c_str(), 1);
        // Xvfb serves only the built-in "fixed" font; evilwm's default is not among them.
        execlp("evilwm", "evilwm", "-fn", "fixed", static_cast<char*>(nullptr));
        // Reached only if the exec failed. _exit leaves the test's exit handlers and buffered
        // output, copied by fork, alone; the parent sees the end through waitpid.
        _exit(127);
    }
    const Atom check = XInternAtom(x->dpy, "_NET_SUPPORTING_WM_CHECK", False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // A property that is not set yet still returns Success, with a count of 0, so the count
        // has to be tested as well.
        const int r = XGetWindowProperty(x->dpy, DefaultRootWindow(x->dpy), check, 0, 1, False,
                                         XA_WINDOW, &type, &format, &count, &after, &data);
        if (data) XFree(data);
        if (r == Success && count == 1) return true;
        int status = 0;
        // Polling the child ends the wait early if it dies. Its pid is then forgotten, so that
        // x_stop cannot signal a number the system may have given to another process.
        if (waitpid(x->window_manager, &status, WNOHANG) == x->window_manager) {
            x->window_manager = -1;  // ended, and reaped
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    *error = "the window manager (evilwm) did not start";
    return false;
}
}  // namespace

bool x_start(x_session* x, std::string* error, const x_screen& screen) {
    int fds[2];
    if (pipe(fds) != 0) {
        *error = "pipe failed";
        return false;
    }
    x->server = fork();
    if (x->server == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // the server ends with the test that started it
        close(fds[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, 1);
            dup2(quiet, 2);
        }
        // The write end stays open across the exec, and the server is told its descriptor number.
        const std::string fd = std::to_string(fds[1]);
        // The default screen gives "1920x1080x24"; x_grab relies on that depth of 24.
        const std::string size =
            std::to_string(screen.width) + "x" + std::to_string(screen.height) + "x24";
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size.c_str(), "-nolisten",
               "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent must drop its copy of the write end: otherwise a server that dies would never
    // produce end of file, and the read would block.
    close(fds[1]);
    const std::string number = read_display_number(fds[0], 20000);
    close(fds[0]);
    if (number.empty()) {
        *error = "Xvfb did not start";
        x_stop(x);
        return false;
    }
    x->display = ":" + number;
    // The handler applies to the whole process, and x_stop leaves it in place.
    XSetErrorHandler(ignore_x_error);
    x->dpy = XOpenDisplay(x->display.c_str());
    if (!x->dpy) {
        *error = "cannot connect to Xvfb on " + x->display;
        x_stop(x);
        return false;
    }
    if (screen.window_manager && !start_window_manager(x, error)) {
        x_stop(x);
        return false;
    }
    return true;
}

void x_stop(x_session* x) {
    // The connection is closed while the server still runs, since Xlib treats a lost server as
    // fatal. Resetting each field afterwards makes a second call harmless.
    if (x->dpy) XCloseDisplay(x->dpy);
    x->dpy = nullptr;
    if (x->window_manager > 0) {
        // evilwm looks at SIGTERM only when an X event wakes it, which may never come.
        kill(x->window_manager, SIGKILL);
        waitpid(x->window_manager, nullptr, 0);
    }
    x->window_manager = -1;
    if (x->server > 0) {
        // Xvfb may take SIGTERM on a thread other than the one waiting for clients, and then
        // sleeps on until its next timer (two minutes): it gets 5 s, then SIGKILL.
        kill(x->server, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Zero means still running; the loop ends once the child is reaped or waitpid fails.
        while (waitpid(x->server, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(x->server, SIGKILL);
                waitpid(x->server, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    x->server = -1;
}

unsigned long x_find_window(x_session* x, const std::string& title, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (true) {
        const unsigned long w = find_named(x->dpy, DefaultRootWindow(x->dpy), title);
        // The deadline is tested after the search, so even a timeout of 0 looks once.
        if (w || std::chrono::steady_clock::now() > deadline) return w;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

x_geometry x_window_geometry(x_session* x, unsigned long window) {
    XWindowAttributes a{};
    XGetWindowAttributes(x->dpy, window, &a);
    int rx = 0, ry = 0;
    Window child;
    // The attributes hold a position relative to the parent, so the window's own corner (0, 0) is
    // translated to the root: at (1, 20) in a borderless frame at (100, 50), it gives (101, 70).
    XTranslateCoordinates(x->dpy, window, DefaultRootWindow(x->dpy), 0, 0, &rx, &ry, &child);
    return {rx, ry, a.width, a.height};
}

bool x_wait_for_size(x_session* x, const std::string& title, int width, int height,
                     int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (true) {
        const unsigned long window = find_named(x->dpy, DefaultRootWindow(x->dpy), title);
        const x_geometry g = x_window_geometry(x, window);
        // Without a window the lookup gives 0, and its geometry must not count as a match.
        if (window && g.width == width && g.height == height) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

x_screenshot x_grab(x_session* x, int left, int top, int width, int height) {
    x_screenshot shot;
    XImage* image =
        XGetImage(x->dpy, DefaultRootWindow(x->dpy), left, top, width, height, AllPlanes, ZPixmap);
    // A rectangle reaching outside the screen makes the request fail, and the caller gets a 0 x 0
    // shot without pixels.
    if (!image) return shot;
    shot.width = width;
    shot.height = height;
    shot.rgb.resize(static_cast<size_t>(width) * height);
    for (int py = 0; py < height; py++)
        for (int px = 0; px < width; px++) {
            // Depth 24, TrueColor: red, green, blue in the masks 0xFF0000, 0xFF00, 0xFF.
            shot.rgb[static_cast<size_t>(py) * width + px] =
                static_cast<uint32_t>(XGetPixel(image, px, py)) & 0xFFFFFFu;
        }
    XDestroyImage(image);
    return shot;
}

x_screenshot x_grab_screen(x_session* x) {
    XWindowAttributes a{};
    XGetWindowAttributes(x->dpy, DefaultRootWindow(x->dpy), &a);
    return x_grab(x, 0, 0, a.width, a.height);
}

bool x_save_png(const x_screenshot& shot, const std::string& path) {
    std::vector<uint8_t> bytes;
    for (uint32_t p : shot.rgb) {
        // Splits 0x112233 into the bytes 0x11, 0x22, 0x33, with no padding between rows.
        bytes.push_back(static_cast<uint8_t>(p >> 16));
        bytes.push_back(static_cast<uint8_t>(p >> 8));
        bytes.push_back(static_cast<uint8_t>(p));
    }
    const std::vector<uint8_t> png =
        encode_png(bytes.data(), shot.width, shot.height, 3, shot.width * 3);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = !png.empty() && std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose comes first so that the file is closed in either case; it also flushes, so its
    // failure means an incomplete file.
    return std::fclose(f) == 0 && ok;
}

void x_request_close(x_session* x, unsigned long window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(x->dpy, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x->dpy, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(x->dpy, window, False, NoEventMask, &e);
    // No reply is awaited, so without the flush the event could sit in Xlib's output buffer.
    XFlush(x->dpy);
}
