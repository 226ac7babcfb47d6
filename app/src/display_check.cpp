/*
 * Tells whether SDL's current video driver shows nothing and was not asked for in the environment.
 */
#include "display_check.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {
// SDL_VIDEODRIVER holds one driver name or a comma-separated list, compared without case.
bool requested(const char* driver) {
    const char* list = std::getenv("SDL_VIDEODRIVER");
    if (!list) return false;
    std::string_view rest = list;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        // Equal lengths are required first, so a mere prefix such as "dum" never matches "dummy".
        if (name.size() == std::strlen(driver) &&
            SDL_strncasecmp(name.data(), driver, name.size()) == 0)
            return true;
        // Without this break, npos + 1 would wrap to 0, nothing would be removed and the loop
        // would never end.
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return false;
}
}  // namespace

bool sdl_display_missing() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return true;
    const bool invisible = !SDL_strcasecmp(driver, "offscreen") || !SDL_strcasecmp(driver, "dummy");
    return invisible && !requested(driver);
}
