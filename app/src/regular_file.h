// Input files of the demo and its tools are read only when they are regular files. The open
// itself cannot block (O_NONBLOCK: a FIFO without a writer would wait for one forever), and
// fstat refuses FIFOs, devices, sockets and directories before anything is read.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

// The regular file at path opened "rb", in blocking mode, or null.
inline std::FILE* fopen_regular_file(const char* path) {
    const int fd = path ? open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (fd < 0) return nullptr;
    struct stat st;
    const int flags = fcntl(fd, F_GETFL);
    std::FILE* file = nullptr;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flags >= 0 &&
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
        file = fdopen(fd, "rb");
    if (!file) close(fd);
    return file;
}
