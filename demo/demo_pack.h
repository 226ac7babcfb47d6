// The demo's records in the asset pack: every mesh the scene loaders fill (the screens with their
// pictures) and the scroller's font sheet, each under its record's name ("cake0", ..., "font").
#pragma once

#include <cstddef>
#include <cstdint>

#include "asset_pack.h"

// The slots of every record that demo_load_assets fills, in start-up order.
pack_slots demo_pack_slots();
// Fills the demo's records from a pack and renders the scroller's strip: the state that
// demo_load_assets leaves, without the asset files. A pack that fails its checks changes no
// record and prints one line, "SOURCE: REASON; drawing without models, pictures and font".
bool demo_load_pack(const uint8_t* data, size_t size, const char* source);
