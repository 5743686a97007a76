// Films made by tests: frame k shows the colour Colour(k) under a white band (the top quarter of
// the picture, at least one row), so that a reader can tell the frame and which way is up.
#pragma once

#include <cstdint>
#include <string>

namespace testfilms {

enum class Kind {
  Bgr24BottomUp,  // uncompressed 24-bit rows, last row first (positive height)
  Bgr24TopDown,   // the same, first row first (negative height)
  Pal8,           // 8-bit palette indexes
  Msrle,          // 8-bit run-length encoded
  Mjpeg,          // motion JPEG from the FFmpeg encoder
};

constexpr uint32_t kBand = 0xFFFFFF;
constexpr int kColours = 8;
// 0x00RRGGBB; the colours repeat after kColours frames.
uint32_t Colour(int frame);
// Rows of the band at the top of a picture of this height.
int BandRows(int height);

// Writes the film; false, with the reason in *why when given, on failure.
bool Write(const std::string& path, Kind kind, int width, int height, int frames,
           std::string* why = nullptr);

}  // namespace testfilms
