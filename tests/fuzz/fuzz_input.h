// Reads typed values off a fuzzer's input, front to back; past its end every value is zero.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

struct FuzzInput {
    const uint8_t* p;
    size_t n;

    template <class T>
    T take() {
        T v{};
        const size_t k = std::min(sizeof v, n);
        std::memcpy(&v, p, k);
        p += k;
        n -= k;
        return v;
    }
    bool empty() const { return n == 0; }
};

// The loaders take file names: each input is written to one file per fuzzing process (one stem
// per target, and an extension where the loader goes by it), removed when the process ends.
inline const std::string& fuzz_file(const char* stem, const char* extension = "") {
    static const std::string path =
        "/tmp/marzipan_fuzz_" + std::string(stem) + "_" + std::to_string(getpid()) + extension;
    static const int removed_at_exit = std::atexit([] { std::remove(path.c_str()); });
    (void)removed_at_exit;
    return path;
}

inline bool write_fuzz_file(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool whole = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && whole;
}

// A broken invariant is a finding: the fuzzer reports the input that broke it.
#define FUZZ_CHECK(condition)               \
    do {                                    \
        if (!(condition)) __builtin_trap(); \
    } while (0)
