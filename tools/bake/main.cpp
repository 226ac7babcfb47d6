// bake: runs the demo's start-up loaders on the asset files in ./assets and writes the records
// they fill into one asset pack, for builds that have no importers (the browser build).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli_args.h"
#include "cli_table.h"
#include "demo_pack.h"
#include "frame.h"
#include "frame_files.h"

namespace {
constexpr const char* kUsage =
    "usage: bake OUTPUT\n"
    "Loads the demo's models, pictures and font from ./assets with the demo's own loaders and\n"
    "writes the records they fill to OUTPUT, an asset pack. Fails, writing nothing, when a\n"
    "record is left empty.\n";

// The record a loader left without content, or null when every one was filled.
const char* first_empty_record(const pack_slots& slots) {
    for (size_t k = 0; k < slots.mesh_count; k++) {
        const gfx3d_mesh& m = *slots.meshes[k].mesh;
        if (m.vertex_count == 0 || m.face_count == 0) return slots.meshes[k].name;
    }
    for (size_t k = 0; k < slots.grey_count; k++)
        if (!*slots.greys[k].data) return slots.greys[k].name;
    return nullptr;
}
}  // namespace

int main(int argc, char* argv[]) {
    std::vector<const char*> outputs;
    std::string error;
    switch (cli_parse(argc, argv, nullptr, 0, nullptr, &outputs, 1, &error)) {
        case cli_result::help:
            std::fputs(kUsage, stdout);
            return 0;
        case cli_result::error:
            return cli_usage_error("bake", error);
        case cli_result::ok:
            break;
    }
    if (outputs.empty()) return cli_usage_error("bake", "expected one argument, the output file");
    const char* output = outputs[0];

    demo_load_assets();
    std::fflush(stdout);
    const pack_slots slots = demo_pack_slots();
    if (const char* empty = first_empty_record(slots)) {
        std::fprintf(stderr, "bake: record '%s' is empty after loading ./assets\n", empty);
        return 1;
    }
    std::vector<uint8_t> pack;
    if (!pack_write(slots, &pack)) {
        std::fprintf(stderr, "bake: the loaded records cannot be stored in a pack\n");
        return 1;
    }
    if (!write_file(output, pack)) {
        std::fprintf(stderr, "bake: cannot write '%s': %s\n", output, std::strerror(errno));
        return 1;
    }
    return 0;
}
