// Writes 32-bit pixels (0xXXRRGGBB, top row first) as an RGB PNG file through FFmpeg's PNG
// encoder. False when the encoder is missing or the file cannot be written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool WSWritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels);
