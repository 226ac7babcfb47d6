// The non-model assets: screen pictures, the scroller's font sheet and the music.
#pragma once

#include <string>

constexpr int kScreenWidth = 160, kScreenHeight = 120;

// Each returns false when a file cannot be written.
bool write_screen_pictures(const std::string& first_path, const std::string& second_path);
bool write_font_sheet(const std::string& path);
bool write_music(const std::string& path);
