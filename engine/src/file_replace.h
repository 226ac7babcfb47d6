// Writing a file whole or not at all. Private to the engine.
#pragma once

#include <cstddef>

namespace gfx_detail {

// Writes size bytes to path through a new file in the same directory, which is flushed to the
// disk, closed and then renamed to path, every step checked: path then holds either the whole
// new content or what it held before. Only a regular file (or nothing) at path is replaced; a
// directory, device or FIFO there is refused. False when anything fails, with no file of its
// own left behind.
bool replace_file(const char* path, const void* data, size_t size);

}  // namespace gfx_detail
