// Helpers of the image library's tests: a temporary folder, a BMP builder and a way to run an
// independent reader.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picturekit/bmptypes.h"

namespace pktest {

// A folder of the test's own, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& Path() const { return path; }
  // Writes bytes to a new file in the folder; returns its path.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const;

 private:
  std::string path;
};

// A BMP file as the tests want it, well formed unless a field says otherwise.
struct BmpLayout {
  int width = 1;
  int height = 1;            // negative: rows stored top row first
  int bits = 24;
  uint32_t compression = BI_RGB;
  uint32_t headerSize = 40;  // 12, 40, 52, 56, 108, 124 (or anything, to test refusal)
  uint32_t clrUsed = 0;
  int64_t sizeImage = -1;    // -1: the pixel data's size
  int64_t dataOffset = -1;   // -1: right after the table and the gap
  uint32_t gap = 0;          // bytes between the colour table and the pixel data
  std::vector<RGBQUAD> table;    // written as given (three bytes each for a 12-byte header)
  std::vector<uint32_t> masks;   // bit-field masks: in the header, or after a 40-byte one
  std::vector<std::vector<uint8_t>> rows;  // in file order, unpadded; padded to 4 bytes here
  std::vector<uint8_t> rawData;  // replaces the padded rows when not empty (run-length data)
  const char* magic = "BM";
};

std::vector<uint8_t> MakeBMP(const BmpLayout& layout);

// A 16 x 16 24-bit BMP, its left half one colour and its right half another (0x00RRGGBB), so a
// probe tells which way round a texture was laid.
std::vector<uint8_t> MakeSplitBMP(uint32_t left, uint32_t right);

// Runs a program (an argument vector, no shell) and returns what it wrote to its output, or
// nothing when it could not run or failed.
std::optional<std::vector<uint8_t>> Run(const std::vector<std::string>& argv);

// The files of an installed Debian package; nothing when it is not installed.
std::optional<std::vector<std::string>> PackageFiles(const std::string& package);

// A picture as red, green, blue bytes, top row first.
struct Rgb {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};
// The three blocks of a decoded picture, freed at the end of the scope.
struct Decoded {
  BITMAPINFOHEADER* header = nullptr;
  RGBQUAD* palette = nullptr;
  uint8_t* pixels = nullptr;
  Decoded() = default;
  Decoded(const Decoded&) = delete;
  Decoded& operator=(const Decoded&) = delete;
  ~Decoded();
};

// The picture a BMP file decodes to, through the reader and the conversion to 32 bits.
std::optional<Rgb> ReadAsRgb(const std::string& file);

// Parses PBM, PGM or PPM (binary, maxval up to 255) as netpbm writes them.
std::optional<Rgb> ParsePNM(const std::vector<uint8_t>& data);

}  // namespace pktest
