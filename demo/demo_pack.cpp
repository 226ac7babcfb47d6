/*
 * Ties the demo's global records to their pack names and fills them from pack bytes in memory.
 * pack_read writes through the slot pointers straight into those globals.
 */
#include "demo_pack.h"

#include <cstdio>

#include "scenes.h"
#include "scroller.h"
#include "scroller_strip.h"

namespace {
// The names are the keys in the pack, so renaming one calls for a newly written pack.
const pack_mesh_slot kMeshes[] = {
    {"cake0", &cake0},   {"cake1", &cake1},   {"cake2", &cake2},    {"cake3", &cake3},
    {"cake4", &cake4},   {"cake5", &cake5},   {"shark0", &shark0},  {"shark1", &shark1},
    {"shark2", &shark2}, {"shark3", &shark3}, {"shark4", &shark4},  {"shark5", &shark5},
    {"mcake0", &mcake0}, {"mcake1", &mcake1}, {"mcake2", &mcake2},  {"mcake3", &mcake3},
    {"mcake4", &mcake4}, {"mcake5", &mcake5}, {"crt0", &crt0},      {"crt1", &crt1},
    {"crt2", &crt2},     {"crtscr", &crtscr}, {"crtscr2", &crtscr2}};
const pack_grey_slot kGreys[] = {{"font", &font, &font_width, &font_height}};
}  // namespace

// The result points into static tables and stays valid after the return.
pack_slots demo_pack_slots() {
    return {kMeshes, std::size(kMeshes), kGreys, std::size(kGreys)};
}

bool demo_load_pack(const uint8_t* data, size_t size, const char* source) {
    const pack_status status = pack_read(data, size, demo_pack_slots());
    if (status != pack_status::ok)
        std::printf("%s: %s; drawing without models, pictures and font\n", source,
                    pack_status_text(status));
    // Runs after the read, once the font is in place, and also after a failed one.
    scroller_build_strip(message);
    return status == pack_status::ok;
}
