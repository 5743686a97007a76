// DirectX files (".x"): "xof 0302" or "xof 0303" in text ("txt "), binary ("bin ") or compressed
// ("tzip", "bzip") form, with 32- or 64-bit floats. The reader yields what a RAV mesh needs of them,
// for every mesh the file holds (at the top or in frames, named and referenced meshes too), with
// the frames' transforms applied: per face its corners, the corners' positions, vertex numbers and
// texture coordinates, a colour and the name of its texture picture.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "corekit/d3dtypes.h"

struct XModel {
  struct Face {
    uint32_t first = 0;      // its corners: corners[first] to corners[first + count - 1]
    uint32_t count = 0;
    uint32_t colour = 0xFFFFFFFF;  // alpha, red, green, blue from the high byte down
    int32_t texture = -1;    // index into textures; -1 for none
  };
  std::vector<D3DVECTOR> positions;           // every mesh's vertices, one numbering
  std::vector<std::array<float, 2>> uv;       // one per position; (0, 0) where the file has none
  std::vector<uint32_t> corners;              // numbers of positions
  std::vector<Face> faces;
  std::vector<std::string> textures;          // texture file names as the file gives them
};

// Reads a whole file's bytes; false when it is no DirectX file or is broken. Every count, index,
// name and length is checked against the data: a face corner beyond its mesh's vertices, a count
// beyond the values that follow, objects nested too deep or a compressed file that expands beyond
// its stated size or 256 MiB make the file broken. Faces of fewer than three corners are dropped.
bool ReadXModel(const uint8_t* data, size_t size, XModel& model);
