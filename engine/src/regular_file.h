// Input files are read only when they are regular files. The open itself cannot block
// (O_NONBLOCK: a FIFO without a writer would wait for one forever), and fstat refuses FIFOs,
// devices, sockets and directories before anything is read.
#pragma once

#include <cstdio>

namespace gfx_detail {

// A descriptor of the regular file at path, in blocking mode, or -1.
int open_regular_file(const char* path);
// The same as a stdio stream opened "rb", or null.
std::FILE* fopen_regular_file(const char* path);
// For libraries that open the file themselves: true when path is a regular file, checked
// without blocking.
bool is_regular_file(const char* path);

}  // namespace gfx_detail
