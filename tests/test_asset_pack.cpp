// The asset pack: the build's pack holds exactly what the native loaders fill; a truncated,
// corrupt or foreign file is refused whole, changes no record, and leaves the demo drawing
// without models, pictures and font after one line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "asset_pack.h"
#include "child_process.h"
#include "demo_pack.h"
#include "frame.h"
#include "plasma.h"
#include "scenes.h"
#include "scroller.h"
#include "scroller_strip.h"
#include "support/temp_dir.h"

namespace {

// Builds a small pack in memory from hand-made records, damages it in chosen ways, and checks that
// the reader either fills its targets or refuses and leaves them as they were. Later tests load
// the build's real pack into the demo's global records, compare it with what the native loaders
// produce, and run the baker as a child process. Filled records own malloc memory, so the helper
// here frees a mesh's four arrays and empties it, which makes a second release harmless. The
// demo's records, font and scroll position are globals shared between tests, so they are released
// around each test that uses them.
void release(gfx3d_mesh* m) {
    std::free(m->vertices);
    std::free(m->transformed_vertices);
    std::free(m->faces);
    std::free(m->texture.data);
    *m = gfx3d_mesh{};
}

// Counts, texture size and presence of pixels are compared first, so the byte comparisons below
// run over equal lengths. The scratch array of transformed vertices is left out, because it is
// working space and not part of the stored record.
bool same_records(const gfx3d_mesh& a, const gfx3d_mesh& b) {
    if (a.vertex_count != b.vertex_count || a.face_count != b.face_count ||
        a.texture.width != b.texture.width || a.texture.height != b.texture.height ||
        (a.texture.data == nullptr) != (b.texture.data == nullptr))
        return false;
    // Byte comparison: doubles must match to the bit (a NaN, a -0.0 included).
    if (a.vertex_count &&
        std::memcmp(a.vertices, b.vertices, a.vertex_count * sizeof(gfx3d_vertex)) != 0)
        return false;
    // A zero count skips the comparison, since the arrays may then be null and memcmp must not be
    // given null pointers.
    if (a.face_count && std::memcmp(a.faces, b.faces, a.face_count * sizeof(gfx3d_face)) != 0)
        return false;
    // Widened to size_t before multiplying, so the product is not formed in 32 bits. Without
    // pixels it is 0, and the return below then skips memcmp.
    const size_t texture_bytes =
        a.texture.data ? size_t(a.texture.width) * a.texture.height * 4 : 0;
    return texture_bytes == 0 || std::memcmp(a.texture.data, b.texture.data, texture_bytes) == 0;
}

// Small records standing in for the demo's: a textured triangle, a bare quad, a font sheet.
struct Records {
    // The last normal holds -0.0 and 1e300: a pack that stored floats or normalised zeros would
    // fail the bitwise comparison.
    std::vector<gfx3d_vertex> quad_vertices{{{-1, -1, 2}, {0, 0, -1}, 0, 0},
                                            {{1, -1, 2}, {0, 0, -1}, 0, 0},
                                            {{1, 1, 2}, {0, 0, -1}, 0, 0},
                                            {{-1, 1, 2}, {-0.0, 1e300, -1}, 0, 0}};
    std::vector<gfx3d_tvertex> quad_scratch = std::vector<gfx3d_tvertex>(4);
    std::vector<gfx3d_face> quad_faces{{0, 1, 2}, {0, 2, 3}};
    // The texture coordinates include -16 and INT32_MIN, outside the 2 x 1 texture, and must come
    // back unclamped.
    std::vector<gfx3d_vertex> screen_vertices{{{0, 0, 3}, {0, 0, -1}, 0, 1},
                                              {{1, 0, 3}, {0, 0, -1}, 2, 1},
                                              {{0, 1, 3}, {0, 0, -1}, -16, INT32_MIN}};
    std::vector<gfx3d_tvertex> screen_scratch = std::vector<gfx3d_tvertex>(3);
    std::vector<gfx3d_face> screen_faces{{2, 1, 0}};
    std::vector<uint8_t> texels{10, 20, 30, 255, 40, 50, 60, 0};
    std::vector<uint8_t> font_bytes{0, 1, 2, 3, 4, 255};

    // The meshes and slots point into this object's own vectors and members, so a copied Records
    // would still refer to the one it was copied from. Use it in place, and keep it alive as long
    // as the result of slots() is in use.
    gfx3d_mesh quad{4, quad_vertices.data(), quad_scratch.data(), 2, quad_faces.data(), {}};
    gfx3d_mesh screen{3, screen_vertices.data(), screen_scratch.data(),
                      1, screen_faces.data(),    {texels.data(), 2, 1}};
    uint8_t* font_data = font_bytes.data();
    int32_t font_w = 3, font_h = 2;

    pack_mesh_slot meshes[2] = {{"cake0", &quad}, {"crtscr", &screen}};
    pack_grey_slot greys[1] = {{"font", &font_data, &font_w, &font_h}};
    pack_slots slots() { return {meshes, 2, greys, 1}; }
};

// Where the fixture pack's fields lie: the header, then "cake0" (4 vertices, 2 faces, no
// texture), "crtscr" (3 vertices, 1 face, a 2 x 1 texture) and "font" (3 x 2).
constexpr size_t kCake = 24;                              // entry kind
// Past the kind and the name length (4 bytes each) and the five letters of "cake0": 24 + 8 + 5 =
// 37.
constexpr size_t kCakeCounts = kCake + 8 + 5;             // vertex count, face count
// Five 4-byte fields follow the name (vertex count, face count, texture width, height and byte
// count), then four vertices of 56 bytes: 37 + 20 + 224 = 281.
constexpr size_t kCakeFaces = kCakeCounts + 20 + 4 * 56;  // first face
// Two faces of three 4-byte indices end the entry, as it has no texels: 281 + 24 = 305.
constexpr size_t kScreen = kCakeFaces + 2 * 12;
// Skips the kind and name length, the six letters of "crtscr" and the two counts: 305 + 8 + 6 + 8
// = 327.
constexpr size_t kScreenTexture = kScreen + 8 + 6 + 8;  // width, height, texture bytes
// The whole "crtscr" entry: 20 bytes of counts and sizes, three vertices, one face and 8 texel
// bytes, so 305 + 8 + 6 + 20 + 168 + 12 + 8 = 527.
constexpr size_t kFont = kScreen + 8 + 6 + 20 + 3 * 56 + 12 + 8;
constexpr size_t kFontSize = kFont + 8 + 4;  // width, height
// The font's two size fields and its 3 x 2 grey bytes end the file: 539 + 8 + 6 = 553 bytes.
constexpr size_t kPackBytes = kFontSize + 8 + 6;

// The size check ties the hand-computed offsets above to what the writer really produces: if the
// format changes, it fails here before the spoiled packs hit the wrong fields. EXPECT is used
// because ASSERT cannot return from a function with a result.
std::vector<uint8_t> fixture_pack() {
    Records r;
    std::vector<uint8_t> pack;
    EXPECT_TRUE(pack_write(r.slots(), &pack));
    EXPECT_EQ(pack.size(), kPackBytes);
    return pack;
}

// Stores the low byte first, whatever the host's byte order: 0x10000 becomes 00 00 01 00. Four
// bytes must exist from `at` on.
void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; k++) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

// Recomputes the header's body size and CRC, so that only the structural checks stand between a
// crafted file and the records.
void reseal(std::vector<uint8_t>& b) {
    // Needs at least a full header, or the subtraction would wrap. The CRC covers the body alone,
    // so changing a header field such as the entry count does not alter it.
    put_u32(b, 16, static_cast<uint32_t>(b.size() - kPackHeaderSize));
    put_u32(b, 20, pack_crc32(b.data() + kPackHeaderSize, b.size() - kPackHeaderSize));
}

// Targets that hold sentinel content: a refused pack must leave all of it as it was.
struct Targets {
    gfx3d_vertex sentinel_vertex{{7, 7, 7}, {7, 7, 7}, 7, 7};
    // One target starts filled and the other empty, so a refusal is checked against both states.
    gfx3d_mesh cake{1, &sentinel_vertex, nullptr, 0, nullptr, {}};
    gfx3d_mesh screen{};
    uint8_t sentinel_byte = 9;
    uint8_t* font = &sentinel_byte;
    int32_t font_w = 1, font_h = 1;
    pack_mesh_slot meshes[2] = {{"cake0", &cake}, {"crtscr", &screen}};
    pack_grey_slot greys[1] = {{"font", &font, &font_w, &font_h}};
    // Says who owns the pointers: after a successful read they are heap memory to free, before it
    // they lead to the sentinel members of this object.
    bool loaded = false;

    pack_slots slots() { return {meshes, 2, greys, 1}; }
    pack_status read(const std::vector<uint8_t>& b) {
        const pack_status s = pack_read(b.data(), b.size(), slots());
        loaded = s == pack_status::ok;
        return s;
    }
    // Compares addresses as well as sizes, so a record swapped for an equal copy is noticed too.
    bool untouched() const {
        return cake.vertex_count == 1 && cake.vertices == &sentinel_vertex &&
               cake.faces == nullptr && screen.vertices == nullptr &&
               screen.texture.data == nullptr && font == &sentinel_byte && font_w == 1 &&
               font_h == 1;
    }
    // Freeing after a refusal would pass the address of a member to free, so nothing is released
    // unless the read succeeded.
    ~Targets() {
        if (!loaded) return;
        release(&cake);
        release(&screen);
        std::free(font);
    }
};

TEST(AssetPack, ReadsBackEveryRecordBitForBit) {
    // A second set of records with the same content as the one fixture_pack writes from, kept for
    // the comparison.
    Records source;
    Targets t;
    ASSERT_EQ(t.read(fixture_pack()), pack_status::ok);
    EXPECT_TRUE(same_records(t.cake, source.quad));
    EXPECT_TRUE(same_records(t.screen, source.screen));
    EXPECT_NE(t.cake.transformed_vertices, nullptr);  // scratch for the transform step
    EXPECT_EQ(t.cake.texture.data, nullptr);
    ASSERT_EQ(t.font_w, 3);
    ASSERT_EQ(t.font_h, 2);
    EXPECT_EQ(std::memcmp(t.font, source.font_bytes.data(), 6), 0);
}

TEST(AssetPack, RecordsTheFileDoesNotNameKeepWhatTheyHeld) {
    Records source;
    std::vector<uint8_t> pack;
    // The mesh count of 1 hides "crtscr" from the writer, and there are no grey slots. The reader
    // must accept a pack that names fewer records than it has slots for.
    ASSERT_TRUE(pack_write({source.meshes, 1, nullptr, 0}, &pack));  // only "cake0"
    Targets t;
    ASSERT_EQ(t.read(pack), pack_status::ok);
    EXPECT_EQ(t.screen.vertices, nullptr);
    EXPECT_EQ(t.font, &t.sentinel_byte);
    t.font = nullptr;  // not the reader's to free
    t.font_w = t.font_h = 0;
}

// Each spoiled field is put back before the next one is changed, so every refusal has a single
// cause. The output vector must still be empty after all five.
TEST(AssetPack, WriterRefusesRecordsItCannotStoreFaithfully) {
    Records r;
    std::vector<uint8_t> pack;
    r.quad_faces[1].c = 4;  // outside the 4 vertices
    EXPECT_FALSE(pack_write(r.slots(), &pack));
    r.quad_faces[1].c = 3;
    r.screen.texture.width = 0;  // pixels without a size
    EXPECT_FALSE(pack_write(r.slots(), &pack));
    r.screen.texture.width = 2;
    r.meshes[1].name = "cake0";  // the same name twice
    EXPECT_FALSE(pack_write(r.slots(), &pack));
    r.meshes[1].name = "";
    EXPECT_FALSE(pack_write(r.slots(), &pack));
    r.meshes[1].name = "crtscr";
    r.quad.faces = nullptr;  // a count without its array
    EXPECT_FALSE(pack_write(r.slots(), &pack));
    EXPECT_TRUE(pack.empty());
}

// Runs through lengths 0 to 552 of the 553-byte pack. All must be reported as truncated, not as a
// checksum mismatch, so the length has to be checked before the checksum.
TEST(AssetPack, EveryTruncationIsRefusedAndChangesNothing) {
    const std::vector<uint8_t> pack = fixture_pack();
    for (size_t length = 0; length < pack.size(); length++) {
        Targets t;
        const std::vector<uint8_t> cut(pack.begin(), pack.begin() + length);
        EXPECT_EQ(t.read(cut), pack_status::truncated) << length << " bytes";
        EXPECT_TRUE(t.untouched()) << length << " bytes";
    }
}

// Any single byte overwritten, with the header resealed: either refused as corrupt or read into
// records that are safe to draw. Run under the sanitizers, no read may leave the buffer.
TEST(AssetPack, OverwrittenBytesNeverReadOutOfBounds) {
    const std::vector<uint8_t> pack = fixture_pack();
    int accepted = 0;
    for (size_t at = kPackHeaderSize; at < pack.size(); at++) {
        // These values cover zero, one, the largest and smallest signed byte and all bits set. In
        // the top byte of a count they give, for example, a huge or a negative number.
        for (uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            std::vector<uint8_t> b = pack;
            b[at] = value;
            reseal(b);
            // Fresh targets for each variant, so an accepted pack is freed before the next one is
            // read and cannot hide a change made by a later refusal.
            Targets t;
            const pack_status s = t.read(b);
            ASSERT_TRUE(s == pack_status::ok || s == pack_status::corrupt) << at;
            if (s != pack_status::ok) {
                EXPECT_TRUE(t.untouched()) << at;
                continue;
            }
            accepted++;
            // Drawing uses the face indices to look up vertices without a further check, so an
            // accepted pack must keep them all below the vertex count.
            for (const gfx3d_mesh* m : {&t.cake, &t.screen})
                for (uint32_t j = 0; j < m->face_count; j++)
                    ASSERT_TRUE(m->faces[j].a < m->vertex_count &&
                                m->faces[j].b < m->vertex_count && m->faces[j].c < m->vertex_count);
        }
    }
    EXPECT_GT(accepted, 0);  // value bytes (coordinates, texels) may take any value
}

// One way to damage the fixture pack. The spoiler is a plain function pointer, so the lambdas in
// the table cannot capture anything.
struct BadPack {
    const char* name;
    void (*spoil)(std::vector<uint8_t>&);
    pack_status expected;
};

// GoogleTest finds this by the argument's type and prints the case name instead of the raw bytes
// of the struct.
void PrintTo(const BadPack& c, std::ostream* os) {
    *os << c.name;
}

class BadPacks : public testing::TestWithParam<BadPack> {};

TEST_P(BadPacks, AreRefusedWholeAndChangeNoRecord) {
    std::vector<uint8_t> b = fixture_pack();
    GetParam().spoil(b);
    Targets t;
    EXPECT_EQ(t.read(b), GetParam().expected);
    EXPECT_TRUE(t.untouched());
}

// Cases without reseal exercise the header checks; those with it get past size and CRC to the
// structural ones. The stored body size is 529: 528 leaves a byte over and is a bad size, while
// 0xFFFFFFFF promises more than is there and counts as truncated.
const BadPack kBadPacks[] = {
    {"empty", [](std::vector<uint8_t>& b) { b.clear(); }, pack_status::truncated},
    {"header_cut", [](std::vector<uint8_t>& b) { b.resize(23); }, pack_status::truncated},
    {"last_byte_missing", [](std::vector<uint8_t>& b) { b.pop_back(); }, pack_status::truncated},
    {"byte_appended", [](std::vector<uint8_t>& b) { b.push_back(0); }, pack_status::bad_size},
    {"other_magic", [](std::vector<uint8_t>& b) { b[0] = 'P'; }, pack_status::bad_magic},
    {"png_file",
     [](std::vector<uint8_t>& b) {
         // Only the first eight bytes change, so the file keeps its full length and is refused for
         // its signature, not for being short.
         const uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
         std::memcpy(b.data(), png, 8);
     },
     pack_status::bad_magic},
    {"version_0", [](std::vector<uint8_t>& b) { put_u32(b, 8, 0); }, pack_status::bad_version},
    {"version_2", [](std::vector<uint8_t>& b) { put_u32(b, 8, 2); }, pack_status::bad_version},
    {"body_bit_flipped", [](std::vector<uint8_t>& b) { b[kCakeCounts + 40] ^= 1; },
     pack_status::bad_checksum},
    {"checksum_bit_flipped", [](std::vector<uint8_t>& b) { b[20] ^= 0x80; },
     pack_status::bad_checksum},
    {"body_size_short",
     [](std::vector<uint8_t>& b) { put_u32(b, 16, static_cast<uint32_t>(b.size() - 25)); },
     pack_status::bad_size},
    {"body_size_huge", [](std::vector<uint8_t>& b) { put_u32(b, 16, 0xFFFFFFFF); },
     pack_status::truncated},
    {"vertex_count_huge",
     [](std::vector<uint8_t>& b) { put_u32(b, kCakeCounts, 0xFFFFFFFF), reseal(b); },
     pack_status::corrupt},
    {"vertex_count_one_more",
     [](std::vector<uint8_t>& b) { put_u32(b, kCakeCounts, 5), reseal(b); }, pack_status::corrupt},
    {"face_count_huge",
     [](std::vector<uint8_t>& b) { put_u32(b, kCakeCounts + 4, 0x40000000), reseal(b); },
     pack_status::corrupt},
    {"face_index_at_vertex_count",
     [](std::vector<uint8_t>& b) { put_u32(b, kCakeFaces + 8, 4), reseal(b); },
     pack_status::corrupt},
    {"face_index_huge",
     [](std::vector<uint8_t>& b) { put_u32(b, kCakeFaces, 0xFFFFFFFF), reseal(b); },
     pack_status::corrupt},
    {"texture_bytes_not_width_height_4",
     [](std::vector<uint8_t>& b) { put_u32(b, kScreenTexture + 8, 12), reseal(b); },
     pack_status::corrupt},
    {"texture_width_zero",
     [](std::vector<uint8_t>& b) { put_u32(b, kScreenTexture, 0), reseal(b); },
     pack_status::corrupt},
    {"texture_width_negative",
     [](std::vector<uint8_t>& b) { put_u32(b, kScreenTexture, 0xFFFFFFFE), reseal(b); },
     pack_status::corrupt},
    {"texture_size_overflowing_32_bits",
     [](std::vector<uint8_t>& b) {
         // 65536 x 65536 x 4 is 2^34, which becomes 0 in 32-bit arithmetic, so the size check has
         // to be done in a wider type.
         put_u32(b, kScreenTexture, 0x10000), put_u32(b, kScreenTexture + 4, 0x10000), reseal(b);
     },
     pack_status::corrupt},
    {"unknown_kind", [](std::vector<uint8_t>& b) { put_u32(b, kCake, 3), reseal(b); },
     pack_status::corrupt},
    {"unknown_name", [](std::vector<uint8_t>& b) { b[kCake + 8] = 'b', reseal(b); },
     pack_status::corrupt},
    {"kind_of_another_record",  // "font" stored as a mesh
     [](std::vector<uint8_t>& b) { put_u32(b, kFont, 1), reseal(b); }, pack_status::corrupt},
    {"name_length_zero", [](std::vector<uint8_t>& b) { put_u32(b, kCake + 4, 0), reseal(b); },
     pack_status::corrupt},
    {"name_length_past_the_limit",
     [](std::vector<uint8_t>& b) { put_u32(b, kCake + 4, 33), reseal(b); }, pack_status::corrupt},
    {"name_length_huge",
     [](std::vector<uint8_t>& b) { put_u32(b, kCake + 4, 0xFFFFFFF0), reseal(b); },
     pack_status::corrupt},
    {"entry_repeated",  // "cake0" in place of "font"
     [](std::vector<uint8_t>& b) {
         // Copied out first, because inserting a vector's own range into itself is not allowed.
         // The entry count stays 3, so the duplicate name is what is wrong with the pack.
         const std::vector<uint8_t> cake(b.begin() + kCake, b.begin() + kScreen);
         b.resize(kFont);
         b.insert(b.end(), cake.begin(), cake.end());
         reseal(b);
     },
     pack_status::corrupt},
    {"more_entries_than_stored", [](std::vector<uint8_t>& b) { b.resize(kFont), reseal(b); },
     pack_status::corrupt},
    {"more_entries_than_records", [](std::vector<uint8_t>& b) { put_u32(b, 12, 4), reseal(b); },
     pack_status::corrupt},
    {"entry_count_huge", [](std::vector<uint8_t>& b) { put_u32(b, 12, 0xFFFFFFFF), reseal(b); },
     pack_status::corrupt},
    {"bytes_after_the_last_entry", [](std::vector<uint8_t>& b) { put_u32(b, 12, 2), reseal(b); },
     pack_status::corrupt},
    {"font_height_huge",
     [](std::vector<uint8_t>& b) { put_u32(b, kFontSize + 4, 0x7FFFFFFF), reseal(b); },
     pack_status::corrupt},
    {"font_width_zero_height_not",
     [](std::vector<uint8_t>& b) { put_u32(b, kFontSize, 0), reseal(b); }, pack_status::corrupt},
    {"font_width_negative",
     [](std::vector<uint8_t>& b) { put_u32(b, kFontSize, 0xFFFFFFFD), reseal(b); },
     pack_status::corrupt},
};

// The case names become parts of test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, BadPacks, testing::ValuesIn(kBadPacks),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The demo's own records --------------------------------------------------------------------

void release_demo_records() {
    // The slots point at the demo's own global meshes, so releasing through them empties what the
    // demo draws from.
    const pack_slots slots = demo_pack_slots();
    for (size_t k = 0; k < slots.mesh_count; k++) {
        // The native loaders' textures come from stb_image, which allocates with malloc too.
        release(slots.meshes[k].mesh);
    }
    std::free(font);
    // The font must be cleared before the strip is rebuilt, or the strip would be built from freed
    // bytes.
    font = nullptr;
    font_width = font_height = 0;
    scroller_build_strip(message);  // no font: releases the strip
}

// A file that cannot be opened gives an empty vector, so callers check the size before they rely
// on the content.
std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The frame a run without any asset draws at `ticks`: the plasma on black.
std::vector<uint32_t> plasma_only(uint32_t ticks) {
    std::vector<uint32_t> frame(GFX_BUFFER_PIXELS, 0);
    plasma_frame(frame.data(), ticks);
    return frame;
}

// Releases before and after each test, so none sees records left by another and none leaves memory
// behind.
class DemoPack : public testing::Test {
  protected:
    void SetUp() override { release_demo_records(); }
    void TearDown() override { release_demo_records(); }
};

// The pack the build bakes holds the very records the native loaders fill from the asset files.
TEST_F(DemoPack, BuildsPackEqualsTheNativeLoadersRecords) {
    const std::vector<uint8_t> pack = read_bytes(std::string(BUILD_DIR) + "/assets/marzipan.pack");
    ASSERT_GT(pack.size(), kPackHeaderSize) << "no pack in " << BUILD_DIR << "/assets";

    // The pack is read into local copies under the demo's names, which leaves the globals free for
    // the native loaders to fill.
    const pack_slots demo = demo_pack_slots();
    std::vector<gfx3d_mesh> copies(demo.mesh_count);
    std::vector<pack_mesh_slot> slots(demo.mesh_count);
    for (size_t k = 0; k < demo.mesh_count; k++) slots[k] = {demo.meshes[k].name, &copies[k]};
    uint8_t* pack_font = nullptr;
    int32_t pack_font_w = 0, pack_font_h = 0;
    const pack_grey_slot greys[] = {{"font", &pack_font, &pack_font_w, &pack_font_h}};
    ASSERT_EQ(pack_read(pack.data(), pack.size(), {slots.data(), slots.size(), greys, 1}),
              pack_status::ok);

    {
        // The loaders look for their files relative to the working directory; the block restores
        // the previous one before the comparison.
        WorkingDirectory cwd{BUILD_DIR};
        demo_load_assets();
    }
    for (size_t k = 0; k < demo.mesh_count; k++) {
        // Two empty records would compare equal, so this makes sure there is something to compare.
        EXPECT_GT(copies[k].face_count, 0u) << demo.meshes[k].name;
        EXPECT_TRUE(same_records(copies[k], *demo.meshes[k].mesh)) << demo.meshes[k].name;
        release(&copies[k]);
    }
    EXPECT_NE(crtscr.texture.data, nullptr);
    ASSERT_EQ(pack_font_w, font_width);
    ASSERT_EQ(pack_font_h, font_height);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(std::memcmp(pack_font, font, size_t(font_width) * font_height), 0);
    std::free(pack_font);
}

TEST_F(DemoPack, LoadedPackDrawsTheSameFrameAsTheAssetFiles) {
    std::vector<uint32_t> from_files(GFX_BUFFER_PIXELS), from_pack(GFX_BUFFER_PIXELS);
    {
        WorkingDirectory cwd{BUILD_DIR};
        demo_load_assets();
    }
    scrlval = 0.0;
    demo_timeline files_timeline;
    // Draws at 5000, 5016 and 5032 into the same buffer, so state carried from frame to frame
    // counts too; the last picture is the one compared.
    for (uint32_t k = 0; k < 3; k++) demo_frame(from_files.data(), &files_timeline, 5000 + 16 * k);
    // Without this the second run could draw from the records the asset files filled, even if the
    // pack supplied nothing.
    release_demo_records();

    const std::vector<uint8_t> pack = read_bytes(std::string(BUILD_DIR) + "/assets/marzipan.pack");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(demo_load_pack(pack.data(), pack.size(), "marzipan.pack"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The scroll position is a global, so it is set back as before the first run; otherwise the
    // two runs could start from different places.
    scrlval = 0.0;
    demo_timeline pack_timeline;
    for (uint32_t k = 0; k < 3; k++) demo_frame(from_pack.data(), &pack_timeline, 5000 + 16 * k);
    EXPECT_TRUE(
        std::equal(from_files.begin(), from_files.begin() + GFX_FRAME_PIXELS, from_pack.begin()));
    // Rules out that both runs agree merely because neither had any assets: 5032 is the tick of
    // the last frame drawn.
    EXPECT_NE(from_pack, plasma_only(5032));
}

TEST_F(DemoPack, RefusedPackPrintsOneLineAndDrawsWithoutAssets) {
    std::vector<uint8_t> pack = read_bytes(std::string(BUILD_DIR) + "/assets/marzipan.pack");
    // Puts the middle byte well inside the body, at 500 or later, past the 24-byte header. A CRC
    // detects any single flipped bit, so the outcome is a checksum mismatch.
    ASSERT_GT(pack.size(), 1000u);
    pack[pack.size() / 2] ^= 0x10;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(demo_load_pack(pack.data(), pack.size(), "marzipan.pack"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "marzipan.pack: checksum mismatch; drawing without models, pictures and font\n");
    const pack_slots slots = demo_pack_slots();
    for (size_t k = 0; k < slots.mesh_count; k++) {
        EXPECT_EQ(slots.meshes[k].mesh->vertices, nullptr) << slots.meshes[k].name;
        EXPECT_EQ(slots.meshes[k].mesh->face_count, 0u) << slots.meshes[k].name;
    }
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(text, nullptr);

    // A visible fill instead of zeros: the frame must match one drawn on black, so demo_frame has
    // to overwrite whatever the buffer held.
    std::vector<uint32_t> frame(GFX_BUFFER_PIXELS, 0xDEADBEEF);
    demo_timeline timeline;
    demo_frame(frame.data(), &timeline, 5000);
    const std::vector<uint32_t> expected = plasma_only(5000);
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + GFX_FRAME_PIXELS, frame.begin()));
}

// A null pointer with length 0 stands for a pack that could not be had; it takes the same path as
// a cut file.
TEST_F(DemoPack, EmptyPackIsOneLineToo) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(demo_load_pack(nullptr, 0, "marzipan.pack"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "marzipan.pack: truncated; drawing without models, pictures and font\n");
}

// ---- The baker, as the build runs it
// -------------------------------------------------------------

TEST(BakeTool, WritesThePackTheBuildWrote) {
    const std::string dir = make_temp_dir();
    const child_result r = run_child({BAKE_BINARY, dir + "/again.pack"}, {}, BUILD_DIR, 120000);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Baking twice must give identical bytes. The comparison sits inside EXPECT_TRUE so that a
    // mismatch does not print both binaries.
    EXPECT_TRUE(read_file(dir + "/again.pack") ==
                read_file(std::string(BUILD_DIR) + "/assets/marzipan.pack"));
    std::filesystem::remove_all(dir);
}

// The empty directory is the working directory, so the loaders find no files. The baker must stop
// at the first empty record with status 1 and leave no partial pack.
TEST(BakeTool, WritesNothingWhenALoaderLeavesARecordEmpty) {
    const std::string dir = make_temp_dir();  // no assets at all
    const child_result r = run_child({BAKE_BINARY, dir + "/out.pack"}, {}, dir, 120000);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "bake: record 'cake0' is empty after loading ./assets\n");
    EXPECT_NE(r.out.find("obj import failed"), std::string::npos);  // the loaders' own lines
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.pack"));
    std::filesystem::remove_all(dir);
}

// Usage errors exit with 2, apart from the 1 of a failed bake. An argument that starts with dashes
// is taken as an option, not as an output file.
TEST(BakeTool, BadCommandLinesAreUsageErrors) {
    const struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{}, "bake: expected one argument, the output file (try --help)\n"},
        {{"a.pack", "b.pack"}, "bake: unexpected argument 'b.pack' (try --help)\n"},
        {{"--out"}, "bake: unknown option '--out' (try --help)\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{BAKE_BINARY};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const child_result r = run_child(argv, {}, BUILD_DIR, 30000);
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.err, c.err);
    }
    const child_result help = run_child({BAKE_BINARY, "--help"}, {}, BUILD_DIR, 30000);
    EXPECT_EQ(help.status, 0);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // and leaves the rest of the help text free to change.
    EXPECT_EQ(help.out.rfind("usage: bake OUTPUT\n", 0), 0u);
}

}  // namespace
