/*
 * Walks the chunk tree by recursion: Read3DSModel checks the outer header and hands its contents
 * to TopLevel, and Children splits a span into chunks and passes each to the visitor of its level.
 * Visitors store data in the newest object or material, go one level deeper, or pass over ids they
 * don't know. A false at any level ends the walk and becomes Read3DS::broken. Materials are looked
 * up while objects are read, so one must come before the object that names it.
 */
#include <cmath>
#include <cstring>

#include "import3ds_rpc/model3ds.h"
#include "rpccommon/reporter.h"

namespace {

enum : uint16_t {
  kPrimary = 0x4D4D,
  kVersion = 0x0002,
  kEditor = 0x3D3D,
  kObject = 0x4000,
  kTriangleMesh = 0x4100,
  kVertexList = 0x4110,
  kFaceList = 0x4120,
  kMaterialGroup = 0x4130,
  kTextureCoords = 0x4140,
  kMaterial = 0xAFFF,
  kMaterialName = 0xA000,
  kDiffuse = 0xA020,
  kTextureMap = 0xA200,
  kMapFileName = 0xA300,
  kColourFloat = 0x0010,
  kColourFloatLinear = 0x0013,
};

constexpr size_t kHeader = 6;
constexpr int kMaxDepth = 32;       // real files nest five deep
constexpr size_t kMaxName = 255;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
float F32(const uint8_t* p) {
  const uint32_t bits = U32(p);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// A chunk's data: what follows its header, up to its length.
struct Span {
  const uint8_t* data;
  size_t size;
};

// The text up to its terminator within span, at most kMaxName characters kept; false without one.
bool Name(Span s, std::string& out, size_t* used) {
  const void* end = std::memchr(s.data, 0, s.size);
  if (!end) return false;
  const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - s.data);
  out.assign(reinterpret_cast<const char*>(s.data), std::min(length, kMaxName));
  // Counts the whole text even when it was cut: 300 characters keep 255 but give 301, so the
  // chunks after the name are still found.
  if (used) *used = length + 1;
  return true;
}

// A name that runs to the end of its chunk, the terminator optional.
void RestAsName(Span s, std::string& out) {
  const void* end = std::memchr(s.data, 0, s.size);
  const size_t length = end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - s.data) : s.size;
  out.assign(reinterpret_cast<const char*>(s.data), std::min(length, kMaxName));
}

// Both ends are settled before the cast, so what is left fits a byte; 0.5 gives 127.5, which
// rounds to 128.
uint8_t FloatChannel(float f) {
  if (!(f > 0.0f)) return 0;  // NaN too
  if (f >= 1.0f) return 255;
  return static_cast<uint8_t>(std::lround(f * 255.0f));
}

class Reader {
 public:
  Reader(Model3DS& model, RPCReporter& reporter) : model(model), reporter(reporter) {}

  // Calls visit(id, data) for each child chunk of span; false when a header is broken or a visit
  // fails.
  template <class Visit>
  bool Children(Span span, int depth, Visit visit) {
    // Bounds the recursion: depths 0 to 32 are walked, and 33 fails even for an empty chunk.
    if (depth > kMaxDepth) return false;
    size_t at = 0;
    while (at < span.size) {
      if (span.size - at < kHeader) return false;
      const uint16_t id = U16(span.data + at);
      const uint32_t length = U32(span.data + at + 2);
      // A length of at least 6 makes the loop move on each time, and comparing with what is left
      // avoids an overflowing sum. In a 20-byte span, a first chunk of 14 leaves 6, so the next
      // may be a bare header but not 7 bytes.
      if (length < kHeader || length > span.size - at) return false;
      if (!visit(id, Span{span.data + at + kHeader, length - kHeader})) return false;
      at += length;
    }
    return true;
  }

  bool TopLevel(Span span, int depth) {
    return Children(span, depth, [&](uint16_t id, Span data) {
      switch (id) {
        case kVersion:
          if (data.size < 4) return false;
          if (U32(data.data) > 3 && !warned) {
            warned = true;
            reporter.ShowMessage("Warning", "This 3DS file is over version 3 so it may load incorrectly");
          }
          return true;
        case kEditor:
          return TopLevel(data, depth + 1);
        case kObject: {
          // Added before its name is read, since ObjectPart fills the last object; a failure
          // leaves it half filled, so the model counts only after Read3DS::ok.
          model.objects.emplace_back();
          size_t used = 0;
          if (!Name(data, model.objects.back().name, &used)) return false;
          return ObjectPart(Span{data.data + used, data.size - used}, depth + 1);
        }
        case kMaterial:
          model.materials.emplace_back();
          return MaterialPart(data, depth + 1);
        default:
          return true;
      }
    });
  }

  bool ObjectPart(Span span, int depth) {
    // This reference stays valid through the recursion because nothing below here adds to
    // model.objects.
    Object3DS& object = model.objects.back();
    return Children(span, depth, [&](uint16_t id, Span data) {
      switch (id) {
        case kTriangleMesh:
          return ObjectPart(data, depth + 1);
        case kVertexList: {
          if (data.size < 2) return false;
          const size_t count = U16(data.data);
          // The size is at least 2 by now, so the subtraction can't wrap. Three vertices need 2 +
          // 36 = 38 bytes: 37 fail, and bytes beyond 38 are ignored.
          if (count * 12 > data.size - 2) return false;
          object.vertices.resize(count);
          for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = data.data + 2 + i * 12;
            // (1, 2, 3) in the file becomes (1, 3, -2).
            object.vertices[i] = {F32(p), F32(p + 8), -F32(p + 4)};
          }
          return true;
        }
        case kFaceList: {
          if (data.size < 2) return false;
          const size_t count = U16(data.data);
          if (count * 8 > data.size - 2) return false;
          object.faces.resize(count);
          for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = data.data + 2 + i * 8;
            // Corners are not checked against the vertices, whose list may come later;
            // Build3DSMesh does that.
            object.faces[i] = {U16(p), U16(p + 2), U16(p + 4)};  // the edge flags are dropped
          }
          // The face list's own chunks (material and smoothing groups) follow its faces.
          const size_t used = 2 + count * 8;
          return ObjectPart(Span{data.data + used, data.size - used}, depth + 1);
        }
        case kMaterialGroup: {
          std::string name;
          if (!Name(data, name, nullptr)) return false;
          // Cleared first, so a name without a match doesn't keep an earlier group's material.
          // Each group sets the whole object and the last one wins; with no group at all, material
          // stays 0, the first in the list.
          object.material = -1;
          object.textured = false;
          for (size_t m = 0; m < model.materials.size(); ++m) {
            if (model.materials[m].name == name) {
              object.material = static_cast<int>(m);
              object.textured = !model.materials[m].map.empty();
              break;
            }
          }
          return true;
        }
        case kTextureCoords: {
          if (data.size < 2) return false;
          const size_t count = U16(data.data);
          if (count * 8 > data.size - 2) return false;
          object.uv.resize(count);
          for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = data.data + 2 + i * 8;
            object.uv[i] = {F32(p), F32(p + 4)};
          }
          return true;
        }
        default:
          return true;
      }
    });
  }

  bool MaterialPart(Span span, int depth) {
    Material3DS& material = model.materials.back();
    return Children(span, depth, [&](uint16_t id, Span data) {
      switch (id) {
        case kMaterialName:
          RestAsName(data, material.name);
          return true;
        case kDiffuse:
          return Colour(data, material);
        case kTextureMap:
          // The map's own chunks go through this same switch, which puts the file name in the same
          // material.
          return MaterialPart(data, depth + 1);
        case kMapFileName:
          RestAsName(data, material.map);
          return true;
        default:
          return true;
      }
    });
  }

  // The diffuse colour's first sub-chunk: three floats for the float kinds, else three bytes.
  static bool Colour(Span data, Material3DS& material) {
    // The header is read by hand because one sub-chunk is enough; what follows it is ignored.
    if (data.size < kHeader) return false;
    const uint16_t id = U16(data.data);
    const uint32_t length = U32(data.data + 2);
    if (length < kHeader || length > data.size) return false;
    const uint8_t* p = data.data + kHeader;
    if (id == kColourFloat || id == kColourFloatLinear) {
      if (length < kHeader + 12) return false;
      material.red = FloatChannel(F32(p));
      material.green = FloatChannel(F32(p + 4));
      material.blue = FloatChannel(F32(p + 8));
    } else {
      if (length < kHeader + 3) return false;
      material.red = p[0];
      material.green = p[1];
      material.blue = p[2];
    }
    return true;
  }

 private:
  Model3DS& model;
  RPCReporter& reporter;
  bool warned = false;
};

}  // namespace

Read3DS Read3DSModel(const uint8_t* data, size_t size, Model3DS& model, RPCReporter& reporter) {
  model = Model3DS{};
  if (size < kHeader || U16(data) != kPrimary) return Read3DS::notPrimary;
  const uint32_t length = U32(data + 2);
  // Bytes after the primary chunk are allowed and not read. A length of exactly 6 gives an empty
  // model and ok, for which Build3DSMesh then returns 0.
  if (length < kHeader || length > size) return Read3DS::broken;
  Reader reader(model, reporter);
  return reader.TopLevel(Span{data + kHeader, length - kHeader}, 0) ? Read3DS::ok : Read3DS::broken;
}
