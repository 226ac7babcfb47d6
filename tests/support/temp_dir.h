// A fresh private directory under the system's temporary directory.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

inline std::filesystem::path make_temp_dir(const std::string& stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
    return mkdtemp(pattern.data());
}
