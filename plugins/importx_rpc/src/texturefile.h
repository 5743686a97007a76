// The texture a converted mesh names: the picture a .x file gives for its faces, saved beside the
// source as a 24-bit BMP of its own size.
#pragma once

#include <string>

// Reads picture (a BMP file; a relative name lies in the source's folder) and writes it to the
// first "<source without ending>_<n>.bmp" that does not exist yet (n = 0, 1, ...), created anew
// and never through a link. saved gets its name; false when the picture cannot be read or written.
bool SaveTextureBeside(const std::string& source, const std::string& picture, std::string& saved);

// The picture's pixels as 24-bit BMP file bytes, rows bottom up; empty when it cannot be read.
std::string TextureBMPBytes(const std::string& picturePath);
