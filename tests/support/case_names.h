// Readable, stable names for table cases, so that a CTest name says which case it is.
#pragma once

#include <cctype>
#include <string>

// "case3_1_2_3" for index 3 and the text "1.2.3": GoogleTest names allow letters, digits and
// underscores only, and the index keeps two texts that differ in punctuation apart.
inline std::string case_name_from_text(size_t index, const std::string& text) {
    std::string name = "case" + std::to_string(index);
    if (!text.empty()) name += '_';
    for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}
