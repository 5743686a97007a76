// The default world's pictures: wall, floor, ceiling and sky textures, the pictures of its icon
// items and the fail-safe texture, each drawn by a small function of the pixel position.
#pragma once

#include <string>

// Writes every picture of the world into worldDir, and the fail-safe texture and the polygon
// toolkit's ground grid into mediaDir; false when a file cannot be written.
bool WMWritePictures(const std::string& worldDir, const std::string& mediaDir);
