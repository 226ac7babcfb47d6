/*
 * Opens a path, then tests the open descriptor; the stream version wraps that same descriptor,
 * while the yes-or-no version closes it at once.
 */
#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gfx_detail {

int open_regular_file(const char* path) {
    if (!path) return -1;
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::FILE* fopen_regular_file(const char* path) {
    const int fd = open_regular_file(path);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "rb");
    // fdopen takes the descriptor over only on success; after a failure it is still open and must
    // be closed here.
    if (!file) close(fd);
    return file;
}

bool is_regular_file(const char* path) {
    const int fd = open_regular_file(path);
    if (fd < 0) return false;
    close(fd);
    return true;
}

}  // namespace gfx_detail
