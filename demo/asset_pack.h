// The asset pack: what the start-up loaders produce (mesh records with their textures, the
// scroller's font sheet), stored as one file so that a build without the importers (the browser
// build: no assimp there) fills the very same records. The native loaders stay the source of
// truth; the build runs them and writes their records into the pack.
//
// Layout. Integers are little-endian, doubles IEEE-754 binary64 little-endian, nothing padded.
//   header, 24 bytes:
//      0  magic "MARZPACK"
//      8  u32 format version (kPackVersion)
//     12  u32 number of entries
//     16  u32 body size: bytes after the header (the file is exactly header + body)
//     20  u32 CRC-32 (IEEE 802.3, as zlib computes it) of the body
//   body: the entries, one after another, each
//      u32 kind (1: mesh, 2: grey picture), u32 name length (1 to 32), the name's bytes
//      mesh:  u32 vertex count, u32 face count, i32 texture width, i32 texture height,
//             u32 texture bytes (0 when the texture has no pixels, else width * height * 4),
//             the vertices (position x, y, z, normal x, y, z as doubles, u, v as i32: 56 bytes),
//             the faces (a, b, c as u32, each below the vertex count: 12 bytes),
//             the texture's RGBA bytes, rows top first
//      grey picture: i32 width, i32 height (both 0 when absent), width * height bytes
//   A record that the pack does not name keeps what it held.
//
// Reading is all or nothing: the whole file is checked (sizes, counts, names, indices, CRC)
// before any record changes, and every read stays inside the given bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <marzipan/gfx3d.h>

constexpr char kPackMagic[8] = {'M', 'A', 'R', 'Z', 'P', 'A', 'C', 'K'};
constexpr uint32_t kPackVersion = 1;
constexpr uint32_t kPackKindMesh = 1;
constexpr uint32_t kPackKindGrey = 2;
constexpr size_t kPackHeaderSize = 24;
constexpr size_t kPackMaxName = 32;

// A mesh record that the pack fills (reading) or stores (writing), by name.
struct pack_mesh_slot {
    const char* name;
    gfx3d_mesh* mesh;
};

// A one-byte-per-pixel picture (the font sheet), held in three separate variables.
struct pack_grey_slot {
    const char* name;
    uint8_t** data;  // malloc'ed by the reader; null when absent
    int32_t* width;
    int32_t* height;
};

struct pack_slots {
    const pack_mesh_slot* meshes;
    size_t mesh_count;
    const pack_grey_slot* greys;
    size_t grey_count;
};

enum class pack_status {
    ok,
    truncated,      // shorter than its header or its body size says
    bad_magic,      // not an asset pack
    bad_version,    // another format version
    bad_size,       // longer than its body size says
    bad_checksum,   // the body's CRC-32 differs
    corrupt,        // an entry's kind, name, sizes or face indices are impossible
    out_of_memory,  // a record's arrays could not be allocated
};

// A short lower-case reason for a status ("truncated", "checksum mismatch", ...).
const char* pack_status_text(pack_status status);

// CRC-32 (IEEE 802.3, reflected, as zlib computes it) of size bytes.
uint32_t pack_crc32(const uint8_t* data, size_t size);

// Checks the whole file, then fills the named records: each mesh gets new vertex, transformed
// vertex, face and texture arrays, each grey picture a new pixel array (all from malloc, kept
// for the whole run like the loaders' own). On any failure no record changes.
pack_status pack_read(const uint8_t* data, size_t size, const pack_slots& slots);

// Stores the given records in pack format. False, with nothing written, when a record cannot be
// stored faithfully: a count without its array, a face index outside the mesh, a texture with
// pixels but no positive size, or a name that is empty, too long or repeated.
bool pack_write(const pack_slots& slots, std::vector<uint8_t>* out);
