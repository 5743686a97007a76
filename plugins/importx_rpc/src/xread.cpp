#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "importx_rpc/xmodel.h"
#include "xtokens.h"

namespace xfile {

namespace {

constexpr size_t kHeader = 16;
constexpr int kMaxDepth = 64;                     // real files nest a dozen deep
constexpr size_t kMaxExpanded = size_t{256} << 20;  // what a compressed file may expand to
constexpr size_t kMostDeflateRatio = 1032;          // what one byte of deflate data may expand to
constexpr uint32_t kMaxCorners = 1u << 16;        // corners of one face

// One data object: its type and name, its numbers and strings in order, its children (nested
// objects or references to named ones).
struct XObject {
  std::string_view type, name;
  std::vector<double> values;
  std::vector<std::string_view> strings;
  std::vector<uint32_t> children;  // indices into the pool
  bool reference = false;          // "{ name }": name says which object
};

template <class Lexer>
class Parser {
 public:
  explicit Parser(Lexer& lexer) : lexer(lexer) {}

  // The top-level objects, indices into pool; false when the file is broken.
  bool File(std::vector<XObject>& pool, std::vector<uint32_t>& top) {
    for (;;) {
      const Token t = lexer.Next();
      if (t.kind == Tok::end) return true;
      if (t.kind != Tok::name) return false;
      if (t.text == "template") {
        if (!SkipTemplate()) return false;
        continue;
      }
      uint32_t index;
      if (!Object(t.text, pool, 0, index)) return false;
      top.push_back(index);
    }
  }

 private:
  bool SkipTemplate() {
    int open = 0;
    for (;;) {
      const Token t = lexer.Next();
      if (t.kind == Tok::end || t.kind == Tok::error) return false;
      if (t.kind == Tok::open) ++open;
      if (t.kind == Tok::close && --open == 0) return true;
    }
  }

  bool Object(std::string_view type, std::vector<XObject>& pool, int depth, uint32_t& index) {
    if (depth > kMaxDepth) return false;
    index = static_cast<uint32_t>(pool.size());
    pool.emplace_back();
    pool[index].type = type;
    Token t = lexer.Next();
    if (t.kind == Tok::name) {
      pool[index].name = t.text;
      t = lexer.Next();
    }
    if (t.kind != Tok::open) return false;
    for (;;) {
      t = lexer.Next();
      switch (t.kind) {
        case Tok::number:
          pool[index].values.push_back(t.number);
          break;
        case Tok::list:
          AppendList(t, pool[index].values);
          break;
        case Tok::string:
          pool[index].strings.push_back(t.text);
          break;
        case Tok::guid:
          break;
        case Tok::name: {
          uint32_t child;
          if (!Object(t.text, pool, depth + 1, child)) return false;
          pool[index].children.push_back(child);
          break;
        }
        case Tok::open: {  // a reference: { name } or { name <guid> } or { <guid> }
          XObject ref;
          ref.reference = true;
          for (t = lexer.Next(); t.kind != Tok::close; t = lexer.Next()) {
            if (t.kind == Tok::name) ref.name = t.text;
            else if (t.kind != Tok::guid) return false;
          }
          pool[index].children.push_back(static_cast<uint32_t>(pool.size()));
          pool.push_back(std::move(ref));
          break;
        }
        case Tok::close:
          return true;
        default:
          return false;
      }
    }
  }

  Lexer& lexer;
};

// A row-vector transform: p' = p x M, translation in the last row.
struct Matrix {
  double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  Matrix Then(const Matrix& outer) const {
    Matrix r;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        double s = 0;
        for (int k = 0; k < 4; ++k) s += m[i][k] * outer.m[k][j];
        r.m[i][j] = s;
      }
    return r;
  }
  // A transform that mirrors (its turning part has a negative determinant) turns a face's corners
  // the other way round.
  bool Mirrors() const {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    return det < 0;
  }
  D3DVECTOR Apply(double x, double y, double z) const {
    return {static_cast<float>(x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0]),
            static_cast<float>(x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1]),
            static_cast<float>(x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2])};
  }
};

uint8_t Channel(double v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<uint8_t>(std::lround(v * 255));
}

// Reads whole numbers from an object's values, each checked against what is left.
class Values {
 public:
  explicit Values(const std::vector<double>& v) : v(v) {}
  bool Count(uint32_t& out, size_t each) {
    if (at >= v.size()) return false;
    const double d = v[at++];
    if (!(d >= 0) || d > 4294967295.0 || d != std::floor(d)) return false;
    out = static_cast<uint32_t>(d);
    return each == 0 || out <= (v.size() - at) / each;
  }
  bool Index(uint32_t& out, uint32_t limit) { return Count(out, 0) && out < limit; }
  double Take() { return v[at++]; }
  size_t Left() const { return v.size() - at; }

 private:
  const std::vector<double>& v;
  size_t at = 0;
};

class ModelBuilder {
 public:
  ModelBuilder(const std::vector<XObject>& pool, XModel& model) : pool(pool), model(model) {}

  bool Top(const std::vector<uint32_t>& top) {
    // Any named object may be referenced, also one nested in a frame.
    for (uint32_t i = 0; i < pool.size(); ++i) {
      if (!pool[i].reference && !pool[i].name.empty()) named.emplace(pool[i].name, i);
    }
    const Matrix identity;
    for (uint32_t i : top) {
      if (!Visit(i, identity, 0)) return false;
    }
    return true;
  }

 private:
  const XObject* Resolve(uint32_t i) const {
    const XObject& o = pool[i];
    if (!o.reference) return &o;
    const auto found = named.find(o.name);
    return found == named.end() ? nullptr : &pool[found->second];
  }

  // A frame (and the meshes it holds or names) or a mesh at the top; other objects are skipped.
  bool Visit(uint32_t i, const Matrix& outer, int depth) {
    if (depth > kMaxDepth) return false;
    const XObject* o = Resolve(i);
    if (!o) return true;
    if (o->type == "Mesh") return Mesh(*o, outer);
    if (o->type != "Frame" || pool[i].reference) return true;  // a frame is never instanced
    Matrix local;
    for (uint32_t c : o->children) {
      const XObject& child = pool[c];
      if (child.type != "FrameTransformMatrix") continue;
      if (child.values.size() < 16) return false;
      for (int k = 0; k < 16; ++k) local.m[k / 4][k % 4] = child.values[k];
    }
    const Matrix world = local.Then(outer);
    for (uint32_t c : o->children) {
      if (!Visit(c, world, depth + 1)) return false;
    }
    return true;
  }

  bool Mesh(const XObject& mesh, const Matrix& world) {
    Values v(mesh.values);
    uint32_t vertices = 0, faces = 0;
    if (!v.Count(vertices, 3)) return false;
    const size_t base = model.positions.size();
    if (base + vertices > UINT32_MAX) return false;
    model.positions.reserve(base + vertices);
    for (uint32_t k = 0; k < vertices; ++k) {
      const double x = v.Take(), y = v.Take(), z = v.Take();
      model.positions.push_back(world.Apply(x, y, z));
    }
    model.uv.resize(base + vertices, {0.0f, 0.0f});
    if (!v.Count(faces, 1)) return false;
    const size_t firstFace = model.faces.size();
    const bool mirrored = world.Mirrors();
    for (uint32_t f = 0; f < faces; ++f) {
      uint32_t n = 0;
      if (!v.Count(n, 1) || n > kMaxCorners) return false;
      XModel::Face face;
      face.first = static_cast<uint32_t>(model.corners.size());
      face.count = n;
      for (uint32_t k = 0; k < n; ++k) {
        uint32_t corner;
        if (!v.Index(corner, vertices)) return false;
        model.corners.push_back(static_cast<uint32_t>(base + corner));
      }
      // In a mirroring frame the corners are stored the other way round, so that the face keeps
      // facing out of the mesh as the file has it.
      if (mirrored) std::reverse(model.corners.begin() + face.first, model.corners.end());
      model.faces.push_back(face);
    }
    for (uint32_t c : mesh.children) {
      const XObject* child = Resolve(c);
      if (!child) continue;
      if (child->type == "MeshTextureCoords" && !TextureCoords(*child, base, vertices)) return false;
      if (child->type == "MeshMaterialList" && !Materials(*child, firstFace, faces)) return false;
    }
    // Faces of fewer than three corners make no triangle.
    size_t kept = firstFace;
    for (size_t f = firstFace; f < model.faces.size(); ++f) {
      if (model.faces[f].count >= 3) model.faces[kept++] = model.faces[f];
    }
    model.faces.resize(kept);
    return true;
  }

  bool TextureCoords(const XObject& o, size_t base, uint32_t vertices) {
    Values v(o.values);
    uint32_t n = 0;
    if (!v.Count(n, 2)) return false;
    for (uint32_t k = 0; k < n; ++k) {
      const float s = static_cast<float>(v.Take()), t = static_cast<float>(v.Take());
      if (k < vertices) model.uv[base + k] = {s, t};
    }
    return true;
  }

  // Face colours and textures from the materials; faces past the list take its last entry.
  bool Materials(const XObject& o, size_t firstFace, uint32_t faces) {
    Values v(o.values);
    uint32_t materials = 0, indexes = 0;
    if (!v.Count(materials, 0) || !v.Count(indexes, 1)) return false;
    std::vector<const XObject*> list;
    for (uint32_t c : o.children) {
      const XObject* m = Resolve(c);
      if (m && m->type == "Material") list.push_back(m);
    }
    std::vector<std::pair<uint32_t, int32_t>> looks;  // colour, texture per material
    for (const XObject* m : list) {
      uint32_t colour = 0xFFFFFFFF;
      if (m->values.size() >= 4) {
        const auto& c = m->values;
        colour = static_cast<uint32_t>(Channel(c[3])) << 24 | Channel(c[0]) << 16 | Channel(c[1]) << 8 | Channel(c[2]);
      }
      int32_t texture = -1;
      for (uint32_t c : m->children) {
        const XObject* t = Resolve(c);
        if (t && (t->type == "TextureFilename" || t->type == "TextureFileName") && !t->strings.empty() &&
            !t->strings[0].empty()) {
          texture = static_cast<int32_t>(model.textures.size());
          model.textures.emplace_back(t->strings[0]);
          break;
        }
      }
      looks.emplace_back(colour, texture);
    }
    uint32_t index = 0;
    for (uint32_t f = 0; f < faces; ++f) {
      if (f < indexes && !v.Count(index, 0)) return false;
      if (index < looks.size()) {
        model.faces[firstFace + f].colour = looks[index].first;
        model.faces[firstFace + f].texture = looks[index].second;
      }
    }
    return true;
  }

  const std::vector<XObject>& pool;
  XModel& model;
  std::unordered_map<std::string_view, uint32_t> named;
};

// MSZIP: after the header a 32-bit size of the whole expanded file, then blocks of a 16-bit
// expanded size, a 16-bit packed size (counting the "CK" mark), "CK" and raw deflate data that may
// refer back into the block before.
bool Expand(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  if (size < kHeader + 4) return false;
  const uint32_t total = static_cast<uint32_t>(data[16] | data[17] << 8 | data[18] << 16) |
                         static_cast<uint32_t>(data[19]) << 24;
  if (total < kHeader || total - kHeader > kMaxExpanded) return false;
  const size_t expected = total - kHeader;
  out.clear();
  // The size is only a claim: room is made for what the blocks can yield at the most, and the
  // rest as they expand.
  out.reserve(std::min(expected, (size - kHeader - 4) * kMostDeflateRatio));
  size_t at = kHeader + 4;
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  bool ok = true;
  size_t previous = 0;  // where the block before began in out
  while (ok && out.size() < expected) {
    if (size - at < 6) {
      ok = false;
      break;
    }
    const size_t unpacked = data[at] | data[at + 1] << 8;
    const size_t packed = data[at + 2] | data[at + 3] << 8;
    if (packed < 2 || packed > size - at - 4 || data[at + 4] != 'C' || data[at + 5] != 'K' ||
        unpacked > expected - out.size()) {
      ok = false;
      break;
    }
    const size_t start = out.size();
    ok = inflateReset(&z) == Z_OK;
    if (ok && start > previous) {
      ok = inflateSetDictionary(&z, out.data() + previous, static_cast<uInt>(start - previous)) == Z_OK;
    }
    out.resize(start + unpacked);
    z.next_in = const_cast<Bytef*>(data + at + 6);
    z.avail_in = static_cast<uInt>(packed - 2);
    z.next_out = out.data() + start;
    z.avail_out = static_cast<uInt>(unpacked);
    const int r = ok ? inflate(&z, Z_FINISH) : Z_DATA_ERROR;
    ok = ok && (r == Z_STREAM_END || (r == Z_BUF_ERROR && z.avail_out == 0)) && z.avail_out == 0;
    previous = start;
    at += 4 + packed;
  }
  inflateEnd(&z);
  return ok && out.size() == expected;
}

template <class Lexer>
bool ParseAndBuild(Lexer lexer, XModel& model) {
  std::vector<XObject> pool;
  std::vector<uint32_t> top;
  if (!Parser<Lexer>(lexer).File(pool, top)) return false;
  return ModelBuilder(pool, model).Top(top);
}

}  // namespace

}  // namespace xfile

bool ReadXModel(const uint8_t* data, size_t size, XModel& model) {
  using namespace xfile;
  model = XModel{};
  if (size < kHeader || std::memcmp(data, "xof 030", 7) != 0 || (data[7] != '2' && data[7] != '3'))
    return false;
  const std::string_view format(reinterpret_cast<const char*>(data + 8), 4);
  const std::string_view floats(reinterpret_cast<const char*>(data + 12), 4);
  if (floats != "0032" && floats != "0064") return false;
  const bool doubles = floats == "0064";
  bool ok = false;
  if (format == "txt ") {
    ok = ParseAndBuild(TextLexer(data + kHeader, size - kHeader), model);
  } else if (format == "bin ") {
    ok = ParseAndBuild(BinaryLexer(data + kHeader, size - kHeader, doubles), model);
  } else if (format == "tzip" || format == "bzip") {
    std::vector<uint8_t> expanded;
    if (Expand(data, size, expanded)) {
      ok = format == "tzip" ? ParseAndBuild(TextLexer(expanded.data(), expanded.size()), model)
                            : ParseAndBuild(BinaryLexer(expanded.data(), expanded.size(), doubles), model);
    }
  }
  if (!ok) model = XModel{};
  return ok;
}
