// Builders of the icon tests: icon images, icon files, 32- and 64-bit programs with icon
// resources and 16-bit programs with icon images, each as bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "corekit/d3dtypes.h"

namespace icontest {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}
inline void Put32(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// An icon image in bitmap form. Pixels are given top row first: colour-table indexes for 1 to
// 8 bits, 0xAARRGGBB for 24 and 32 bits (alpha written for 32 only); mask 1 hides a pixel.
struct Image {
  Image(int w = 32, int h = 32, int b = 4) : width(w), height(h), bits(b) {}
  int width, height, bits;
  std::vector<uint32_t> table;   // 0x00RRGGBB; empty: 2^bits entries of grey
  std::vector<uint32_t> pixels;  // empty: all 0
  std::vector<uint8_t> mask;     // empty: nothing hidden
  uint32_t compression = 0;
  uint32_t clrUsed = 0;
};

inline Bytes Bitmap(const Image& im) {
  Bytes b(40, 0);
  Put32(b, 0, 40);
  Put32(b, 4, im.width);
  Put32(b, 8, im.height * 2);
  Put16(b, 12, 1);
  Put16(b, 14, im.bits);
  Put32(b, 16, im.compression);
  Put32(b, 32, im.clrUsed);
  std::vector<uint32_t> table = im.table;
  if (table.empty() && im.bits <= 8)
    for (int i = 0; i < (1 << im.bits); ++i) table.push_back((i * 255 / ((1 << im.bits) - 1)) * 0x010101u);
  for (uint32_t c : table) {
    b.push_back(c & 0xFF);
    b.push_back((c >> 8) & 0xFF);
    b.push_back((c >> 16) & 0xFF);
    b.push_back(0);
  }
  const size_t row = (size_t(im.width) * im.bits + 31) / 32 * 4;
  const size_t maskRow = (size_t(im.width) + 31) / 32 * 4;
  auto pixel = [&](int x, int y) { return im.pixels.empty() ? 0u : im.pixels[size_t(y) * im.width + x]; };
  for (int y = im.height - 1; y >= 0; --y) {  // bottom row first
    Bytes r(row, 0);
    for (int x = 0; x < im.width; ++x) {
      uint32_t v = pixel(x, y);
      if (im.bits <= 8) {
        size_t bit = size_t(x) * im.bits;
        r[bit / 8] |= static_cast<uint8_t>(v << (8 - im.bits - bit % 8));
      } else {
        size_t at = size_t(x) * (im.bits / 8);
        r[at] = v & 0xFF;
        r[at + 1] = (v >> 8) & 0xFF;
        if (im.bits >= 24) r[at + 2] = (v >> 16) & 0xFF;
        if (im.bits == 32) r[at + 3] = (v >> 24) & 0xFF;
      }
    }
    b.insert(b.end(), r.begin(), r.end());
  }
  for (int y = im.height - 1; y >= 0; --y) {
    Bytes r(maskRow, 0);
    for (int x = 0; x < im.width; ++x)
      if (!im.mask.empty() && im.mask[size_t(y) * im.width + x]) r[x / 8] |= 0x80 >> (x % 8);
    b.insert(b.end(), r.begin(), r.end());
  }
  return b;
}

// A PNG file of red, green, blue, alpha pixels, top row first (stored, not compressed).
inline Bytes Png(int width, int height, const std::vector<uint32_t>& argb) {
  auto crc = [](const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
      c ^= p[i];
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
  };
  auto be32 = [](Bytes& b, uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back((v >> (8 * i)) & 0xFF);
  };
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto chunk = [&](const char* type, const Bytes& data) {
    be32(out, static_cast<uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    be32(out, crc(body.data(), body.size()));
  };
  Bytes ihdr;
  be32(ihdr, width);
  be32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  chunk("IHDR", ihdr);
  Bytes raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < width; ++x) {
      uint32_t v = argb[size_t(y) * width + x];
      raw.insert(raw.end(), {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)});
    }
  }
  Bytes z = {0x78, 0x01};
  for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    size_t n = std::min<size_t>(65535, raw.size() - at);
    z.push_back(at + n >= raw.size() ? 1 : 0);
    z.insert(z.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
    z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
    if (n == 0) break;
  }
  uint32_t a = 1, b2 = 0;
  for (uint8_t c : raw) a = (a + c) % 65521, b2 = (b2 + a) % 65521;
  be32(z, b2 << 16 | a);
  chunk("IDAT", z);
  chunk("IEND", {});
  return out;
}

// An icon file of the given images in order.
inline Bytes Ico(const std::vector<Bytes>& images) {
  Bytes f(6, 0);
  Put16(f, 2, 1);
  Put16(f, 4, static_cast<uint32_t>(images.size()));
  size_t at = 6 + 16 * images.size();
  f.resize(at);
  for (size_t i = 0; i < images.size(); ++i) {
    Put32(f, 6 + 16 * i + 8, static_cast<uint32_t>(images[i].size()));
    Put32(f, 6 + 16 * i + 12, static_cast<uint32_t>(at));
    at += images[i].size();
  }
  for (const Bytes& im : images) f.insert(f.end(), im.begin(), im.end());
  return f;
}

// A 32-bit (or 64-bit) program whose resources are the given icon images (type 3) and icon
// groups (type 14), in the order given.
struct PeIcon {
  int id;
  Bytes data;
};
struct PeGroup {
  PeGroup(int id, std::u16string name, std::vector<int> iconIds, Bytes rawDirectory = {})
      : id(id), name(std::move(name)), iconIds(std::move(iconIds)), rawDirectory(std::move(rawDirectory)) {}
  int id = 0;               // ignored when named
  std::u16string name;      // empty: numbered
  std::vector<int> iconIds;
  Bytes rawDirectory;       // when not empty, stored instead of a directory made from iconIds
};

inline Bytes Pe(const std::vector<PeGroup>& groups, const std::vector<PeIcon>& icons,
                bool wide = false) {
  constexpr uint32_t kRva = 0x1000, kRaw = 0x200;
  // Resource section: root with two types; a directory per type; a language directory and a data
  // entry per resource; names; data.
  const size_t types = (icons.empty() ? 0 : 1) + (groups.empty() ? 0 : 1);
  Bytes r(16 + 8 * types, 0);
  std::vector<size_t> fixups;  // data entries whose RVA is relative to the section
  auto directory = [&](size_t named, size_t ids) {
    size_t at = r.size();
    r.resize(at + 16 + 8 * (named + ids));
    Put16(r, at + 12, static_cast<uint32_t>(named));
    Put16(r, at + 14, static_cast<uint32_t>(ids));
    return at;
  };
  auto leaf = [&](size_t entry, const Bytes& data) {  // language directory, data entry, data
    size_t lang = directory(0, 1);
    Put32(r, entry + 4, 0x80000000u | static_cast<uint32_t>(lang));
    Put32(r, lang + 16, 1033);
    size_t dataEntry = r.size();
    r.resize(dataEntry + 16);
    Put32(r, lang + 20, static_cast<uint32_t>(dataEntry));
    while (r.size() % 4) r.push_back(0);
    Put32(r, dataEntry, kRva + static_cast<uint32_t>(r.size()));
    Put32(r, dataEntry + 4, static_cast<uint32_t>(data.size()));
    r.insert(r.end(), data.begin(), data.end());
  };
  Put16(r, 14, static_cast<uint32_t>(types));
  size_t rootEntry = 16;
  if (!icons.empty()) {
    size_t dir = directory(0, icons.size());
    Put32(r, rootEntry, 3);
    Put32(r, rootEntry + 4, 0x80000000u | static_cast<uint32_t>(dir));
    rootEntry += 8;
    for (size_t i = 0; i < icons.size(); ++i) Put32(r, dir + 16 + 8 * i, icons[i].id);
    for (size_t i = 0; i < icons.size(); ++i) leaf(dir + 16 + 8 * i, icons[i].data);
  }
  if (!groups.empty()) {
    size_t named = 0;
    for (const PeGroup& g : groups) named += g.name.empty() ? 0 : 1;
    size_t dir = directory(named, groups.size() - named);
    Put32(r, rootEntry, 14);
    Put32(r, rootEntry + 4, 0x80000000u | static_cast<uint32_t>(dir));
    for (size_t i = 0; i < groups.size(); ++i) {
      const PeGroup& g = groups[i];
      size_t entry = dir + 16 + 8 * i;
      if (g.name.empty()) {
        Put32(r, entry, g.id);
      } else {
        size_t at = r.size();
        Put16(r, at, static_cast<uint32_t>(g.name.size()));
        for (size_t k = 0; k < g.name.size(); ++k) Put16(r, at + 2 + 2 * k, g.name[k]);
        Put32(r, entry, 0x80000000u | static_cast<uint32_t>(at));
      }
      Bytes d = g.rawDirectory;
      if (d.empty()) {
        d.resize(6 + 14 * g.iconIds.size());
        Put16(d, 2, 1);
        Put16(d, 4, static_cast<uint32_t>(g.iconIds.size()));
        for (size_t k = 0; k < g.iconIds.size(); ++k) Put16(d, 6 + 14 * k + 12, g.iconIds[k]);
      }
      leaf(entry, d);
    }
  }

  const uint32_t optionalSize = wide ? 240 : 224;
  Bytes f(kRaw, 0);
  f[0] = 'M', f[1] = 'Z';
  Put32(f, 60, 64);
  f[64] = 'P', f[65] = 'E';
  Put16(f, 68, wide ? 0x8664 : 0x14C);
  Put16(f, 70, 1);  // sections
  Put16(f, 84, optionalSize);
  const size_t opt = 88;
  Put16(f, opt, wide ? 0x20B : 0x10B);
  const size_t dirs = opt + (wide ? 112 : 96);
  Put32(f, dirs - 4, 16);
  Put32(f, dirs + 16, kRva);
  Put32(f, dirs + 20, static_cast<uint32_t>(r.size()));
  const size_t section = opt + optionalSize;
  std::copy_n(".rsrc", 5, f.begin() + section);
  Put32(f, section + 8, static_cast<uint32_t>(r.size()));
  Put32(f, section + 12, kRva);
  Put32(f, section + 16, static_cast<uint32_t>(r.size()));
  Put32(f, section + 20, kRaw);
  f.insert(f.end(), r.begin(), r.end());
  return f;
}

// A 16-bit program whose resources are the given icon images (type 0x8003) after one cursor
// image, which the readers must pass over. A negative id makes a named resource.
struct NeImage {
  int id;
  Bytes data;
};

inline Bytes Ne(const std::vector<NeImage>& images, unsigned shift = 4) {
  const size_t ne = 64, table = ne + 64;
  const size_t tableSize = 2 + 8 + 12 + 8 + 12 * images.size() + 2;
  const size_t unit = size_t{1} << shift;
  Bytes f(table + tableSize + 1, 0);
  f[0] = 'M', f[1] = 'Z';
  Put32(f, 60, ne);
  f[ne] = 'N', f[ne + 1] = 'E';
  Put16(f, ne + 36, table - ne);
  Put16(f, ne + 38, table - ne + tableSize);
  Put16(f, table, shift);
  auto place = [&](size_t record, int id, const Bytes& data) {
    while (f.size() % unit) f.push_back(0);
    Put16(f, record, static_cast<uint32_t>(f.size() >> shift));
    Put16(f, record + 2, static_cast<uint32_t>((data.size() + unit - 1) >> shift));
    Put16(f, record + 6, id >= 0 ? 0x8000u | id : 0);
    f.insert(f.end(), data.begin(), data.end());
    while (f.size() % unit) f.push_back(0);
  };
  size_t at = table + 2;
  Put16(f, at, 0x8001);  // a cursor image
  Put16(f, at + 2, 1);
  place(at + 8, 1, Bitmap(Image{16, 16, 1}));
  at += 8 + 12;
  Put16(f, at, 0x8003);
  Put16(f, at + 2, static_cast<uint32_t>(images.size()));
  for (size_t i = 0; i < images.size(); ++i) place(at + 8 + 12 * i, images[i].id, images[i].data);
  return f;
}

// A texture image that frees its blocks.
struct Texture : D3DRMIMAGE {
  Texture() : D3DRMIMAGE{} {}
  ~Texture() {
    std::free(buffer1);
    std::free(palette);
  }
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
};

// The colour (0xRRGGBB) and alpha of a texture pixel, x from the left and y from the top, for
// images whose palettes and pixels keep the file's blue, green, red order (no swap, or swapped
// back by the driver's conversion into blue, green, red, alpha bytes).
inline uint32_t ColourAt(const D3DRMIMAGE& im, int x, int y, uint8_t* alpha = nullptr) {
  const auto* row = static_cast<const uint8_t*>(im.buffer1) + size_t(im.height - 1 - y) * im.bytes_per_line;
  if (im.depth == 32) {
    const uint8_t* p = row + 4 * size_t(x);
    if (alpha) *alpha = p[3];
    return uint32_t{p[2]} << 16 | p[1] << 8 | p[0];
  }
  int index = im.depth == 8 ? row[x] : (x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4);
  const auto* e = reinterpret_cast<const uint8_t*>(im.palette + index);
  if (alpha) *alpha = 255;
  return uint32_t{e[2]} << 16 | e[1] << 8 | e[0];
}

}  // namespace icontest
