// Writing the asset pack from loaded records (the build's baker does this once).
#include <cstring>
#include <set>
#include <string>

#include "asset_pack.h"

namespace {

// Overwrites four bytes that already exist, unlike put_u32, which appends; pack_write uses it for
// the header fields. Shifting fixes the byte order on any host: 0x01020304 becomes 04 03 02 01.
void store_u32(uint8_t* p, uint32_t v) {
    for (int k = 0; k < 4; k++) p[k] = static_cast<uint8_t>(v >> (8 * k));
}

void put_u32(std::vector<uint8_t>* out, uint32_t v) {
    for (int k = 0; k < 4; k++) out->push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// Copies the double's bit pattern and puts the low half first, so all eight bytes come out
// little-endian: 1.0, 0x3FF0000000000000, becomes six zero bytes, then F0 3F.
void put_f64(std::vector<uint8_t>* out, double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    put_u32(out, static_cast<uint32_t>(bits));
    put_u32(out, static_cast<uint32_t>(bits >> 32));
}

void put_name(std::vector<uint8_t>* out, uint32_t kind, const char* name) {
    put_u32(out, kind);
    const size_t length = std::strlen(name);
    put_u32(out, static_cast<uint32_t>(length));
    out->insert(out->end(), name, name + length);
}

// Has to pass before put_mesh runs, which follows the counts into the arrays without checks of its
// own.
bool storable(const gfx3d_mesh& m) {
    if (m.vertex_count > 0 && (!m.vertices || !m.transformed_vertices)) return false;
    if (m.face_count > 0 && !m.faces) return false;
    for (uint32_t j = 0; j < m.face_count; j++) {
        const gfx3d_face& f = m.faces[j];
        if (f.a >= m.vertex_count || f.b >= m.vertex_count || f.c >= m.vertex_count) return false;
    }
    if (!m.texture.data) return true;
    // The sign tests come first because a negative size would turn huge when cast to unsigned. In
    // 64 bits the product cannot wrap, so 32768 x 32768 x 4 = 2^32 is seen to be one more than the
    // u32 byte count can hold.
    return m.texture.width > 0 && m.texture.height > 0 &&
           uint64_t(m.texture.width) * uint64_t(m.texture.height) * 4 <= UINT32_MAX;
}

void put_mesh(std::vector<uint8_t>* out, const char* name, const gfx3d_mesh& m) {
    put_name(out, kPackKindMesh, name);
    const uint64_t texture_bytes =
        m.texture.data ? uint64_t(m.texture.width) * uint64_t(m.texture.height) * 4 : 0;
    put_u32(out, m.vertex_count);
    put_u32(out, m.face_count);
    put_u32(out, static_cast<uint32_t>(m.texture.width));
    put_u32(out, static_cast<uint32_t>(m.texture.height));
    put_u32(out, static_cast<uint32_t>(texture_bytes));
    for (uint32_t i = 0; i < m.vertex_count; i++) {
        const gfx3d_vertex& v = m.vertices[i];
        for (double d :
             {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z})
            put_f64(out, d);
        put_u32(out, static_cast<uint32_t>(v.u));
        put_u32(out, static_cast<uint32_t>(v.v));
    }
    for (uint32_t j = 0; j < m.face_count; j++)
        for (uint32_t index : {m.faces[j].a, m.faces[j].b, m.faces[j].c}) put_u32(out, index);
    // Without a texture this is an empty range from a null pointer and adds nothing.
    out->insert(out->end(), m.texture.data, m.texture.data + texture_bytes);
}

void put_grey(std::vector<uint8_t>* out, const pack_grey_slot& g) {
    put_name(out, kPackKindGrey, g.name);
    // A missing picture is no error: it is stored as 0 x 0 with no pixel bytes, whatever its size
    // variables hold.
    const bool present = *g.data && *g.width > 0 && *g.height > 0;
    put_u32(out, present ? static_cast<uint32_t>(*g.width) : 0);
    put_u32(out, present ? static_cast<uint32_t>(*g.height) : 0);
    if (present) out->insert(out->end(), *g.data, *g.data + int64_t(*g.width) * *g.height);
}

}  // namespace

// Checks every record before encoding any, and assigns to out only at the end, so each return of
// false leaves out as it was.
bool pack_write(const pack_slots& slots, std::vector<uint8_t>* out) {
    std::set<std::string> names;
    // One set serves meshes and pictures, so the two kinds cannot share a name either; insert
    // reports false in second for a repeat.
    const auto fresh_name = [&names](const char* name) {
        const size_t length = std::strlen(name);
        return length > 0 && length <= kPackMaxName && names.insert(name).second;
    };
    for (size_t k = 0; k < slots.mesh_count; k++)
        if (!fresh_name(slots.meshes[k].name) || !storable(*slots.meshes[k].mesh)) return false;
    for (size_t k = 0; k < slots.grey_count; k++)
        if (!fresh_name(slots.greys[k].name)) return false;

    std::vector<uint8_t> body;
    for (size_t k = 0; k < slots.mesh_count; k++)
        put_mesh(&body, slots.meshes[k].name, *slots.meshes[k].mesh);
    for (size_t k = 0; k < slots.grey_count; k++) put_grey(&body, slots.greys[k]);
    if (body.size() > UINT32_MAX) return false;

    // The header is made last because it needs the finished body's size and CRC.
    std::vector<uint8_t> pack(kPackHeaderSize);
    std::memcpy(pack.data(), kPackMagic, sizeof kPackMagic);
    store_u32(pack.data() + 8, kPackVersion);
    store_u32(pack.data() + 12, static_cast<uint32_t>(slots.mesh_count + slots.grey_count));
    store_u32(pack.data() + 16, static_cast<uint32_t>(body.size()));
    store_u32(pack.data() + 20, pack_crc32(body.data(), body.size()));
    pack.insert(pack.end(), body.begin(), body.end());
    *out = std::move(pack);
    return true;
}
