// The default world's pictures: wall, floor, ceiling and sky textures, the pictures of its icon
// items and the fail-safe texture, each drawn by a small function of the pixel position.
#pragma once

#include <string>

// Writes every picture of the world into worldDir, and into mediaDir the fail-safe texture, the
// polygon toolkit's ground grid and the surfaces and door a new room starts with (FWW01, FWF01,
// FWC01, DOR01); false when a file cannot be written.
bool WMWritePictures(const std::string& worldDir, const std::string& mediaDir);
