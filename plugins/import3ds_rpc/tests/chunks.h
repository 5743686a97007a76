// Small 3DS files made by the tests: chunks nest by construction.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

struct Chunk {
  std::string bytes;  // the data after the header

  Chunk& U16(uint16_t v) { return Raw(&v, 2); }
  Chunk& U32(uint32_t v) { return Raw(&v, 4); }
  Chunk& F32(float v) { return Raw(&v, 4); }
  Chunk& Text(const std::string& s) { return Raw(s.c_str(), s.size() + 1); }
  Chunk& Raw(const void* p, size_t n) {
    bytes.append(static_cast<const char*>(p), n);
    return *this;
  }
  // A child chunk with its header.
  Chunk& Add(uint16_t id, const Chunk& child) {
    U16(id);
    U32(static_cast<uint32_t>(child.bytes.size() + 6));
    bytes += child.bytes;
    return *this;
  }
  std::string File(uint16_t id = 0x4D4D) const { return Chunk().Add(id, *this).bytes; }
};

// A material with a 24-bit diffuse colour and, when map is not empty, a texture map.
inline Chunk Material(const std::string& name, uint8_t r, uint8_t g, uint8_t b, const std::string& map = "") {
  Chunk m;
  m.Add(0xA000, Chunk().Text(name));
  const uint8_t rgb[3] = {r, g, b};
  m.Add(0xA020, Chunk().Add(0x0011, Chunk().Raw(rgb, 3)));
  if (!map.empty()) m.Add(0xA200, Chunk().Add(0xA300, Chunk().Text(map)));
  return m;
}

struct Vertex {
  float x, y, z;
};
struct Face {
  uint16_t p, q, r;
};

// A named object of vertices and faces, the faces in material group material when it is named.
inline Chunk Object(const std::string& name, std::initializer_list<Vertex> vertices,
                    std::initializer_list<Face> faces, const std::string& material = "",
                    std::initializer_list<std::pair<float, float>> uv = {}) {
  Chunk list;
  list.U16(static_cast<uint16_t>(vertices.size()));
  for (const Vertex& v : vertices) list.F32(v.x).F32(v.y).F32(v.z);
  Chunk faceList;
  faceList.U16(static_cast<uint16_t>(faces.size()));
  for (const Face& f : faces) faceList.U16(f.p).U16(f.q).U16(f.r).U16(7);
  if (!material.empty()) faceList.Add(0x4130, Chunk().Text(material).U16(0));
  Chunk mesh;
  mesh.Add(0x4110, list).Add(0x4120, faceList);
  if (uv.size()) {
    Chunk coords;
    coords.U16(static_cast<uint16_t>(uv.size()));
    for (const auto& [u, v] : uv) coords.F32(u).F32(v);
    mesh.Add(0x4140, coords);
  }
  return Chunk().Text(name).Add(0x4100, mesh);
}

inline Chunk Version(uint32_t v) { return Chunk().U32(v); }
