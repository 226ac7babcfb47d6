// Asset files appear under their names only when complete: each is written under a temporary
// name in its directory, every write and the close checked, then renamed into place. A full
// disk or a directory in the way leaves no partial file under the final name and no temporary
// one; a FIFO or another file there is replaced, never opened.
#pragma once

#include <string>

// False when the file cannot be written whole.
bool write_file(const std::string& path, const std::string& bytes);
