// 3D Studio files (".3ds"): little-endian chunks of a 2-byte id and a 4-byte length that counts the
// 6-byte header. The reader keeps what a RAV mesh needs of them: objects with their vertices, faces
// and texture coordinates, and materials with their colour and texture map name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "corekit/d3dtypes.h"

class CRAVBuilder;
class RPCReporter;

struct Object3DS {
  std::string name;
  std::vector<D3DVECTOR> vertices;  // (x, z, -y) of the file's coordinates
  std::vector<std::array<uint16_t, 3>> faces;
  std::vector<std::array<float, 2>> uv;  // one per vertex, (u, v)
  int material = 0;  // -1: names a material that does not exist
  bool textured = false;
};

struct Material3DS {
  std::string name;
  std::string map;  // texture map file name
  uint8_t red = 0, green = 0, blue = 0;
};

struct Model3DS {
  std::vector<Object3DS> objects;
  std::vector<Material3DS> materials;
};

enum class Read3DS { ok, notPrimary, broken };

// Reads a whole file's bytes. Every count, name and chunk length is checked against the data: a
// chunk under 6 bytes or reaching past its parent, a list longer than its chunk, a name without
// its end or chunks nested too deep make the file broken. A version above 3 shows the reporter's
// warning once and reading goes on.
Read3DS Read3DSModel(const uint8_t* data, size_t size, Model3DS& model, RPCReporter& reporter);

// Adds every face of every object as a triangle, corners in reverse order; 1 when the model had
// faces and every one was added, 0 also for a face corner beyond its object's vertices.
int Build3DSMesh(const Model3DS& model, CRAVBuilder& mesh);
