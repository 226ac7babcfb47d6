// Reading the asset pack: every size and count is checked against the bytes that are left before
// anything is read or allocated, and records change only once the whole file has passed.
#include "asset_pack.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// Six 8-byte doubles (position, normal) and two 4-byte texel coordinates. The 64-bit type keeps
// count * size from wrapping at 32 bits.
constexpr uint64_t kVertexBytes = 56;
constexpr uint64_t kFaceBytes = 12;

// Runs each byte value through eight single-bit steps, lowest bit first, so that the checksum loop
// can handle a whole byte per lookup.
constexpr std::array<uint32_t, 256> make_crc_table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = make_crc_table();

uint32_t le_u32(const uint8_t* p) {
    // Each byte is widened before the shift; as a plain int, a high byte shifted by 24 could reach
    // the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A read position inside the given bytes; every read first checks that enough bytes are left.
struct reader {
    const uint8_t* at;
    size_t left;

    bool has(uint64_t n) const { return n <= left; }
    // Does no check itself: call has(n) first, or `left` wraps round and later checks pass
    // wrongly.
    const uint8_t* take(size_t n) {
        const uint8_t* p = at;
        at += n;
        left -= n;
        return p;
    }
    bool u32(uint32_t* v) {
        // On failure nothing is consumed and *v keeps its value.
        if (!has(4)) return false;
        *v = le_u32(take(4));
        return true;
    }
    bool i32(int32_t* v) {
        uint32_t u;
        if (!u32(&u)) return false;
        *v = static_cast<int32_t>(u);
        return true;
    }
};

double le_f64(const uint8_t* p) {
    const uint64_t bits = uint64_t(le_u32(p)) | uint64_t(le_u32(p + 4)) << 32;
    double d;
    // Copying the bits avoids any alignment demand on p, which can sit at any offset in the file.
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// One entry that passed the checks: where its arrays start and how big they are.
struct entry {
    uint32_t kind;
    size_t slot;  // index into the mesh or grey slots
    uint32_t vertex_count, face_count;
    int32_t width, height;
    uint64_t pixel_bytes;  // texture or grey pixels
    // These three point into the caller's data and own nothing, so an entry is usable only while
    // that buffer lives.
    const uint8_t* vertices;
    const uint8_t* faces;
    const uint8_t* pixels;
};

// The slot a name belongs to, or -1.
template <class Slot>
long find_slot(const Slot* slots, size_t count, const uint8_t* name, size_t length) {
    // Names in the pack carry a length and no terminator. Comparing lengths first keeps memcmp
    // within both strings and stops a prefix from matching.
    for (size_t k = 0; k < count; k++)
        if (std::strlen(slots[k].name) == length && std::memcmp(slots[k].name, name, length) == 0)
            return static_cast<long>(k);
    return -1;
}

// Advances the shared reader past the mesh, leaving it at the next entry. After a false return the
// position means nothing, and the whole pack is refused.
bool parse_mesh(reader& r, entry* e) {
    uint32_t texture_bytes;
    if (!r.u32(&e->vertex_count) || !r.u32(&e->face_count) || !r.i32(&e->width) ||
        !r.i32(&e->height) || !r.u32(&texture_bytes))
        return false;
    e->pixel_bytes = texture_bytes;
    // A 256 x 256 texture must declare 262,144 bytes. Two positive 32-bit sizes times 4 still fit
    // in 64 bits, so the product cannot wrap into a false match. With no texture bytes, width and
    // height go unchecked.
    if (texture_bytes != 0 && (e->width <= 0 || e->height <= 0 ||
                               uint64_t(e->width) * uint64_t(e->height) * 4 != texture_bytes))
        return false;
    const uint64_t vertex_bytes = e->vertex_count * kVertexBytes;
    const uint64_t face_bytes = e->face_count * kFaceBytes;
    if (!r.has(vertex_bytes)) return false;
    e->vertices = r.take(vertex_bytes);
    if (!r.has(face_bytes)) return false;
    e->faces = r.take(face_bytes);
    // Every index must name a vertex of this mesh, so code following the faces stays inside the
    // array. A mesh without vertices passes only if it has no faces either.
    for (uint64_t k = 0; k < uint64_t(e->face_count) * 3; k++)
        if (le_u32(e->faces + 4 * k) >= e->vertex_count) return false;
    if (!r.has(texture_bytes)) return false;
    e->pixels = r.take(texture_bytes);
    return true;
}

bool parse_grey(reader& r, entry* e) {
    if (!r.i32(&e->width) || !r.i32(&e->height)) return false;
    // 0 x 0 is accepted as an empty image; 0 x 5 is refused.
    if (e->width < 0 || e->height < 0 || (e->width == 0) != (e->height == 0)) return false;
    e->pixel_bytes = uint64_t(e->width) * uint64_t(e->height);
    if (!r.has(e->pixel_bytes)) return false;
    e->pixels = r.take(e->pixel_bytes);
    return true;
}

// Checks every entry of the body; fills `entries` (at most one per slot).
bool parse_body(reader r, uint32_t count, const pack_slots& slots, std::vector<entry>* entries) {
    // One flag per slot. A repeated name is refused, since filling a slot twice would lose the
    // first set of arrays.
    std::vector<bool> mesh_seen(slots.mesh_count), grey_seen(slots.grey_count);
    for (uint32_t n = 0; n < count; n++) {
        entry e{};
        uint32_t name_length;
        if (!r.u32(&e.kind) || !r.u32(&name_length)) return false;
        if (name_length == 0 || name_length > kPackMaxName || !r.has(name_length)) return false;
        const uint8_t* name = r.take(name_length);
        long slot;
        if (e.kind == kPackKindMesh) {
            slot = find_slot(slots.meshes, slots.mesh_count, name, name_length);
            // The order matters: a slot of -1 must be caught before it is used as an index.
            if (slot < 0 || mesh_seen[slot] || !parse_mesh(r, &e)) return false;
            mesh_seen[slot] = true;
        } else if (e.kind == kPackKindGrey) {
            slot = find_slot(slots.greys, slots.grey_count, name, name_length);
            if (slot < 0 || grey_seen[slot] || !parse_grey(r, &e)) return false;
            grey_seen[slot] = true;
        } else {
            return false;
        }
        e.slot = static_cast<size_t>(slot);
        entries->push_back(e);
    }
    return r.left == 0;  // nothing after the last entry
}

// The arrays one entry needs, allocated before any record changes.
struct arrays {
    // Has no destructor: the pointers pass to the records on success, and release() is for the
    // failure path only. It copes with a partly filled set because free ignores null.
    gfx3d_vertex* vertices = nullptr;
    gfx3d_tvertex* transformed = nullptr;
    gfx3d_face* faces = nullptr;
    uint8_t* pixels = nullptr;

    void release() {
        std::free(vertices);
        std::free(transformed);
        std::free(faces);
        std::free(pixels);
    }
};

template <class T>
bool allocate(uint64_t count, T** out) {
    // Success with *out left null. malloc(0) may itself return null, which would look like a
    // failure.
    if (count == 0) return true;
    // Keeps the byte count below from wrapping where size_t is narrower than the count.
    if (count > SIZE_MAX / sizeof(T)) return false;
    *out = static_cast<T*>(std::malloc(static_cast<size_t>(count) * sizeof(T)));
    return *out != nullptr;
}

bool allocate_arrays(const entry& e, arrays* a) {
    if (e.kind == kPackKindGrey) return allocate(e.pixel_bytes, &a->pixels);
    // Stops at the first failure; arrays obtained before it stay in `a` for the caller to release.
    return allocate(e.vertex_count, &a->vertices) && allocate(e.vertex_count, &a->transformed) &&
           allocate(e.face_count, &a->faces) && allocate(e.pixel_bytes, &a->pixels);
}

void fill_mesh(const entry& e, const arrays& a, gfx3d_mesh* mesh) {
    // Fields are decoded one by one, so the layout in the file need not match the struct's padding
    // or the host's byte order. The transformed array is left uninitialised.
    for (uint32_t i = 0; i < e.vertex_count; i++) {
        const uint8_t* p = e.vertices + i * kVertexBytes;
        gfx3d_vertex& v = a.vertices[i];
        v.position = {le_f64(p), le_f64(p + 8), le_f64(p + 16)};
        v.normal = {le_f64(p + 24), le_f64(p + 32), le_f64(p + 40)};
        v.u = static_cast<int32_t>(le_u32(p + 48));
        v.v = static_cast<int32_t>(le_u32(p + 52));
    }
    for (uint32_t j = 0; j < e.face_count; j++) {
        const uint8_t* p = e.faces + j * kFaceBytes;
        a.faces[j] = {le_u32(p), le_u32(p + 4), le_u32(p + 8)};
    }
    // Without pixels the destination is null, which memcpy must not be given even for zero bytes.
    if (e.pixel_bytes) std::memcpy(a.pixels, e.pixels, e.pixel_bytes);
    // From here the record holds the new arrays. Whatever it pointed to before is overwritten, not
    // freed.
    mesh->vertex_count = e.vertex_count;
    mesh->vertices = a.vertices;
    mesh->transformed_vertices = a.transformed;
    mesh->face_count = e.face_count;
    mesh->faces = a.faces;
    mesh->texture = {a.pixels, e.width, e.height};
}

void fill_grey(const entry& e, const arrays& a, const pack_grey_slot& slot) {
    if (e.pixel_bytes) std::memcpy(a.pixels, e.pixels, e.pixel_bytes);
    *slot.data = a.pixels;
    *slot.width = e.width;
    *slot.height = e.height;
}

}  // namespace

const char* pack_status_text(pack_status status) {
    switch (status) {
        case pack_status::ok:
            return "ok";
        case pack_status::truncated:
            return "truncated";
        case pack_status::bad_magic:
            return "not an asset pack";
        case pack_status::bad_version:
            return "unsupported format version";
        case pack_status::bad_size:
            return "bytes after the end of the pack";
        case pack_status::bad_checksum:
            return "checksum mismatch";
        case pack_status::corrupt:
            return "corrupt entry";
        case pack_status::out_of_memory:
            return "out of memory";
    }
    // Reached only by a value outside the cases above.
    return "unknown status";
}

uint32_t pack_crc32(const uint8_t* data, size_t size) {
    uint32_t c = 0xFFFFFFFFu;
    // The low byte of the running value, mixed with the next data byte, picks the table entry; the
    // remaining bits move down by eight.
    for (size_t k = 0; k < size; k++) c = kCrcTable[(c ^ data[k]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Works in three passes: check everything, allocate everything, then fill the records. The slots
// therefore change either for every entry in the pack or not at all. The size test comes first
// because the header fields are read at fixed offsets.
pack_status pack_read(const uint8_t* data, size_t size, const pack_slots& slots) {
    if (!data || size < kPackHeaderSize) return pack_status::truncated;
    if (std::memcmp(data, kPackMagic, sizeof kPackMagic) != 0) return pack_status::bad_magic;
    if (le_u32(data + 8) != kPackVersion) return pack_status::bad_version;
    const uint32_t count = le_u32(data + 12);
    const uint64_t body_size = le_u32(data + 16);
    const size_t available = size - kPackHeaderSize;
    // The body must fill the rest of the data exactly: for a declared 100 bytes, 90 present is
    // truncated and 110 is bad_size.
    if (available < body_size) return pack_status::truncated;
    if (available > body_size) return pack_status::bad_size;
    const uint8_t* body = data + kPackHeaderSize;
    // The sum covers the body only, so the entry count from the header still needs its own check.
    if (pack_crc32(body, available) != le_u32(data + 20)) return pack_status::bad_checksum;
    // No more entries than slots: a longer list must repeat a name.
    if (count > slots.mesh_count + slots.grey_count) return pack_status::corrupt;

    std::vector<entry> entries;
    // The count is bounded by the number of slots by now, so a damaged header cannot ask for a
    // huge reservation.
    entries.reserve(count);
    if (!parse_body({body, available}, count, slots, &entries)) return pack_status::corrupt;

    // All pointers start out null, so the failure path can release every element, including those
    // not yet reached.
    std::vector<arrays> allocated(entries.size());
    for (size_t k = 0; k < entries.size(); k++) {
        if (!allocate_arrays(entries[k], &allocated[k])) {
            for (arrays& a : allocated) a.release();
            return pack_status::out_of_memory;
        }
    }
    // Nothing in this loop can fail, which is why it may start changing records.
    for (size_t k = 0; k < entries.size(); k++) {
        const entry& e = entries[k];
        if (e.kind == kPackKindMesh)
            fill_mesh(e, allocated[k], slots.meshes[e.slot].mesh);
        else
            fill_grey(e, allocated[k], slots.greys[e.slot]);
    }
    return pack_status::ok;
}
