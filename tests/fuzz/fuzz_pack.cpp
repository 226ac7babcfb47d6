// The asset pack reader on any bytes: as they come (the header's checks), and resealed with the
// body size and CRC-32 they would need, so that the entries' own checks are what stands between
// the input and the records. A pack that is accepted holds only records safe to draw, and its
// meshes are drawn.
#include <cstdlib>
#include <vector>

#include "asset_pack.h"
#include "fuzz_input.h"
#include <marzipan/gfx3d.h>

namespace {
struct Records {
    gfx3d_mesh cake{}, screen{};
    uint8_t* font = nullptr;
    int32_t font_w = 0, font_h = 0;
    pack_mesh_slot meshes[2] = {{"cake0", &cake}, {"crtscr", &screen}};
    pack_grey_slot greys[1] = {{"font", &font, &font_w, &font_h}};

    ~Records() {
        for (gfx3d_mesh* m : {&cake, &screen}) {
            std::free(m->vertices);
            std::free(m->transformed_vertices);
            std::free(m->faces);
            std::free(m->texture.data);
        }
        std::free(font);
    }
};

void read_and_draw(const uint8_t* data, size_t size) {
    Records r;
    const pack_status status = pack_read(data, size, {r.meshes, 2, r.greys, 1});
    if (status != pack_status::ok) {
        FUZZ_CHECK(r.cake.vertices == nullptr && r.screen.vertices == nullptr && !r.font);
        return;
    }
    for (const gfx3d_mesh* m : {&r.cake, &r.screen}) {
        for (uint32_t j = 0; j < m->face_count; j++)
            FUZZ_CHECK(m->faces[j].a < m->vertex_count && m->faces[j].b < m->vertex_count &&
                       m->faces[j].c < m->vertex_count);
        FUZZ_CHECK(!m->texture.data || (m->texture.width > 0 && m->texture.height > 0));
    }
    FUZZ_CHECK((r.font != nullptr) == (r.font_w > 0 && r.font_h > 0));

    static std::vector<uint32_t> frame(GFX_FRAME_PIXELS);
    static std::vector<double> depth(GFX_FRAME_PIXELS);
    gfx3d_clear_zbuffer(depth.data());
    mat4 model;
    mat4_identity(&model);
    mat4_translate(&model, {0.0, 0.0, 3.0});
    mat3 normal;
    mat4_to_inverse_transpose_mat3(&model, &normal);
    gfx3d_gouraud_mesh(frame.data(), depth.data(), r.cake, &model, &normal, {0, 0, 0}, 0xFFFFFFFF);
    gfx3d_gouraud_tex_mesh(frame.data(), depth.data(), r.screen, &model, &normal, {0, 0, 0});
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    read_and_draw(data, size);
    if (size < kPackHeaderSize) return 0;
    std::vector<uint8_t> sealed(data, data + size);
    const size_t body = size - kPackHeaderSize;
    const uint32_t crc = pack_crc32(sealed.data() + kPackHeaderSize, body);
    for (int k = 0; k < 4; k++) {
        sealed[16 + k] = static_cast<uint8_t>(body >> (8 * k));
        sealed[20 + k] = static_cast<uint8_t>(crc >> (8 * k));
    }
    read_and_draw(sealed.data(), sealed.size());
    return 0;
}
