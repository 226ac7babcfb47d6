// What every hello_* example shares: the command line, the window and the headless run. An
// example supplies three functions, in the order they run:
//   init()                      once, before the first frame; false ends the program (status 1)
//   draw(frame, ticks)          the whole 640 x 360 frame at clock time `ticks` (ms)
//   quit()                      once, after the last frame
//
//   hello_x                     a window, the frame scaled 2x; Escape or closing it quits
//   hello_x --png FILE [--ticks MS]
//                               headless: frames at 60 Hz steps up to MS (default 1500), the
//                               last one written to FILE
#pragma once

#include <cstdint>

using draw_function = void (*)(uint32_t* frame, uint32_t ticks);

struct example {
    const char* name;   // the program's name, in its usage and messages
    const char* about;  // one line: what it shows
    bool (*init)();
    draw_function draw;
    void (*quit)();
};

// Runs the example as its command line asks; returns the process's exit status: 0; 1 when init
// fails or the PNG cannot be written; 2 for a bad command line (one line on stderr); 255 when
// the window cannot be opened (one line on stdout, as the demo prints it).
int example_main(int argc, char** argv, const example& ex);

// Window start-up failures end the program with the status the demo gives them.
constexpr int kWindowFailure = 255;

// The two runs on their own, for programs with command lines of their own (the gallery).
// A window titled `title`, drawn at the clock's time until Escape or closing it; 0, or
// kWindowFailure when SDL has no display or cannot open it.
int example_window(const char* title, draw_function draw);
// Draws at 60 Hz steps up to `ticks` and writes the last frame to png; 0, or 1 when it cannot.
int example_headless(const char* png, uint32_t ticks, draw_function draw);
