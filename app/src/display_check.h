// The windowed programs' guard against running where nobody can see them.
#pragma once

// The one line printed (on standard output, like SDL's other start-up failures) when no display
// is available.
constexpr const char* kNoDisplayMessage =
    "error initializing SDL: no display available (set DISPLAY, or SDL_VIDEODRIVER to choose a "
    "driver)";

// After SDL_Init(SDL_INIT_VIDEO): true when SDL fell back to a driver that shows nothing
// (offscreen or dummy) although SDL_VIDEODRIVER does not name it. A driver asked for by name
// runs, as headless tests do.
bool sdl_display_missing();
