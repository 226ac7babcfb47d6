// The ways a window can show its frames, by the names the command line gives them. Free of SDL,
// so that command-line parsers can name them.
#pragma once

#include <cstring>

enum class present_mode {
    sdl,          // SDL's software renderer on the window's own framebuffer (no GL behind it)
    fast,         // the window's surface written directly by our whole-pixel scaler
    accelerated,  // SDL's accelerated renderer, scaling on the GPU where there is one
};

struct present_mode_name {
    const char* name;
    present_mode mode;
};

inline constexpr present_mode_name kPresentModes[] = {
    {"sdl", present_mode::sdl},
    {"fast", present_mode::fast},
    {"accelerated", present_mode::accelerated},
};

// The mode called `name`; false, with *mode untouched, for any other name.
inline bool present_mode_from_name(const char* name, present_mode* mode) {
    for (const present_mode_name& m : kPresentModes)
        if (!std::strcmp(name, m.name)) {
            *mode = m.mode;
            return true;
        }
    return false;
}
