/*
 * Turns frames of 32-bit pixels into file bytes and puts them on disk. Both frame writers build
 * the whole content in memory and pass it to write_file, so their false result covers a failed
 * encoding as well as a failed write. write_file creates no directories; prepare_out_dir does that
 * and has to run first for a new directory.
 */
#include "frame_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "capture_png.h"
#include <marzipan/gfx.h>

// Written under a temporary name and renamed, so a failed write never leaves a partial file
// under the final name.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    // encode_png reports failure as an empty vector, so that case stops here and leaves an
    // existing file at path untouched.
    if (bytes.empty()) return false;
    const std::string temp = path + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing flushes buffered bytes, so a full disk may show only here; it also runs after a
    // short write, to release the stream.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::string frame_file_name(uint32_t k, const char* ext) {
    char name[64];
    std::snprintf(name, sizeof name, "frame_%05u.%s", static_cast<unsigned>(k), ext);
    return name;
}

bool write_frame_png(const std::string& path, const uint32_t* frame) {
    std::vector<uint8_t> rgb(GFX_FRAME_PIXELS * 3);
    for (int i = 0; i < GFX_FRAME_PIXELS; i++) {
        rgb[3 * i + 0] = static_cast<uint8_t>(frame[i] >> 24);
        rgb[3 * i + 1] = static_cast<uint8_t>(frame[i] >> 16);
        rgb[3 * i + 2] = static_cast<uint8_t>(frame[i] >> 8);
    }
    return write_file(path, encode_png(rgb.data(), GFX_WIDTH, GFX_HEIGHT, 3, GFX_WIDTH * 3));
}

bool write_frame_raw(const std::string& path, const uint32_t* frame) {
    std::vector<uint8_t> bytes(GFX_FRAME_PIXELS * 4);
    // Shifting fixes the byte order whatever the host's: 0x11223344 is stored as 44 33 22 11.
    for (int i = 0; i < GFX_FRAME_PIXELS; i++)
        for (int b = 0; b < 4; b++) bytes[4 * i + b] = static_cast<uint8_t>(frame[i] >> (8 * b));
    return write_file(path, bytes);
}

bool prepare_out_dir(const std::string& dir, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir, ec)) {
        *error = "cannot create directory '" + dir + "'" + (ec ? ": " + ec.message() : "");
        return false;
    }
    // Proves the directory takes new files before any frame is drawn.
    std::string probe = dir + "/.capture_XXXXXX";
    // mkstemp replaces the X's in place, so probe then holds the real name that unlink needs.
    const int fd = mkstemp(probe.data());
    if (fd < 0) {
        *error = "cannot write to directory '" + dir + "': " + std::strerror(errno);
        return false;
    }
    close(fd);
    unlink(probe.c_str());
    return true;
}
