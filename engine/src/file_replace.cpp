// A file written under a temporary name beside its final one, then renamed.
#include "file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

namespace gfx_detail {
namespace {

// ".NAME.PID-N" beside path: hidden, and unique among the program's threads; open with O_EXCL
// refuses any name that exists already.
std::string temporary_name(const std::string& path, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    const size_t slash = path.rfind('/');
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%ld-%u", static_cast<long>(getpid()),
                  counter.fetch_add(1, std::memory_order_relaxed) + attempt);
    return path.substr(0, base) + "." + path.substr(base) + suffix;
}

bool write_all(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool replace_file(const char* path, const void* data, size_t size) {
    if (!path || !*path) return false;
    struct stat st;
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) return false;
    const std::string final_path = path;
    std::string temp;
    int fd = -1;
    for (unsigned attempt = 0; attempt < 16 && fd < 0; attempt++) {
        temp = temporary_name(final_path, attempt);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = write_all(fd, static_cast<const unsigned char*>(data), size);
    // On the disk before it takes the final name, so that a crash cannot leave an empty file
    // there.
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), path) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

}  // namespace gfx_detail
