// Small pictures in memory for the generator: RGBA or grey, rows from the top.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Picture {
    int width = 0, height = 0, channels = 4;
    std::vector<uint8_t> data;  // width * height * channels bytes

    Picture(int w, int h, int c) : width(w), height(h), channels(c), data(size_t(w) * h * c) {}
    // Writes one pixel (the first `channels` bytes of rgba); positions outside are ignored.
    void put(int x, int y, const uint8_t* rgba) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        for (int k = 0; k < channels; k++) data[(size_t(y) * width + x) * channels + k] = rgba[k];
    }
};

bool write_png(const std::string& path, const Picture& picture);  // false when it fails
