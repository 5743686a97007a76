// The readers behind CRmIcon: icon images, icon files, the resources of 32- and 64-bit programs
// (PE) and the icon images of 16-bit programs (NE). Every offset, count and size read from a file
// is checked against the data before it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bmpsource.h"
#include "corekit/errorids.h"

namespace picturekit {

// Icon images larger than this a side are refused: no texture is larger.
constexpr int kMaxIconSide = 4096;

// Reads v.size() bytes from offset at into v (nothing to read for an empty v, whose offset must
// still lie within the data).
inline bool ReadInto(const ByteSource& source, uint64_t at, std::vector<uint8_t>* v) {
  return v->empty() ? at <= source.Size() : source.Read(at, v->data(), v->size());
}

// One image of an icon as stored: a bitmap (info header with twice the image height, colour
// table, colour rows, then the one-bit mask rows, all bottom row first) or, as large images of
// newer icons are kept, a whole PNG file.
struct IconEntry {
  std::vector<uint8_t> data;
  bool png = false;
  int width = 0, height = 0;  // of the image itself, not of the directory that lists it
  int depth = 0;              // planes x bits per pixel; 32 for PNG
  uint32_t compression = 0;
  int colourCount = 0;        // colour-table entries in the data
  size_t table = 0;           // offset of the colour table
  size_t colourBits = 0;      // offset of the colour rows
  size_t maskBits = 0;        // offset of the mask rows
  size_t rowBytes = 0;        // of a colour row
  size_t maskRowBytes = 0;
};

// The error ids a reader gives for each way reading an image's data can fail.
struct ImageReadIds {
  int beyond;  // the data starts beyond the end of the file
  int longer;  // the data runs past the end of the file
  int memory;  // no memory for it
  int read;    // it cannot be read
};
// Reads size bytes at offset into entry->data; 5, or the id of the step that failed.
int ReadImageData(const ByteSource& source, uint64_t offset, uint64_t size, IconEntry* entry,
                  const ImageReadIds& ids);

// Derives the values of an image from its data; false when the data is shorter than the header,
// colour table, colour rows and mask rows it describes, or the picture has no sensible size.
bool DeriveIconEntry(IconEntry* entry);
// 0 when the image can be turned into pixels; else the id that refuses it: kErrIconCompressed
// for a compressed bitmap, kErrIconDepth for a depth other than 1, 2, 4, 8, 16, 24 or 32.
int IconEntryRefusal(const IconEntry& entry);
// Colour-table entries an index image uses (2, 4, 16, 256); 0 for direct colour.
int IndexEntries(int depth);
// The colour of table entry i as red, green, blue; black past the table.
void IconTableColour(const IconEntry& entry, int i, uint8_t rgb[3]);
// The image as red, green, blue, alpha bytes, top row first; masked pixels get alpha 0 (32-bit
// images whose alpha is not all 0 keep their own). False when the data cannot be decoded.
bool DecodeIconRgba(const IconEntry& entry, int* width, int* height, std::vector<uint8_t>* rgba);
// A PNG file as red, green, blue, alpha bytes, top row first.
bool DecodePNG(const uint8_t* data, size_t size, int* width, int* height,
               std::vector<uint8_t>* rgba);

// Receives each image of an icon in order; it may move the entry away to keep it.
using IconSink = std::function<void(int index, IconEntry& entry)>;

// Reads the images of an icon file, handing each to sink. The error id: 5 when all were read.
int ReadIcoImages(const ByteSource& source, IconSink sink);

// How an icon index text chooses a group (or a 16-bit icon image).
enum { kSearchById = 0, kSearchByPosition = 1, kSearchFirst = 2 };
struct IconSearch {
  int mode = kSearchFirst;
  int number = 0;
};
IconSearch ParseIconIndex(const char* text);

// A resource of a program: a name (id -1) or an integer id, and where its data lies in the file
// (found false when its directory leads nowhere usable).
struct ResourceEntry {
  int id = -1;
  std::u16string name;
  bool found = false;
  uint64_t offset = 0;
  uint32_t size = 0;
};

// The icon resources of a 32- or 64-bit program, read from its resource directory.
class PeResources {
 public:
  // Null when the bytes are no 32- or 64-bit program (no headers, or headers outside the data).
  // A program without resources, or with a damaged resource directory, opens with no groups.
  static std::unique_ptr<PeResources> Open(const ByteSource& source);

  const std::vector<ResourceEntry>& Groups() const { return groups; }
  // The images of group g, in its directory's order; the error id, 5 when all were read.
  int ReadGroup(size_t g, IconSink sink) const;

 private:
  explicit PeResources(const ByteSource& source) : source(source) {}
  const ByteSource& source;
  std::vector<ResourceEntry> groups;  // type 14, in stored order
  std::vector<ResourceEntry> icons;   // type 3
  friend class PeParser;
};

// A resource name as UTF-8.
std::string Utf8(const std::u16string& text);

// The group a search takes (an index into groups), or -1.
int FindIconGroup(const std::vector<ResourceEntry>& groups, IconSearch search);

// Walks the icon images of a 16-bit program. Candidates (4- and 8-bit images) that match the
// search are handed to use, which returns 5 when it used the image or the id it failed with;
// the walk ends at the first image used. The error id: 5 when one was used.
int SearchNeIcons(const ByteSource& source, IconSearch search,
                  const std::function<int(IconEntry& entry)>& use);

// The image of an icon that shows best at the pickers' 32 x 32: the nearest size, then the
// larger, then the deepest, then the first. Images no stage can decode are passed over.
class DisplayChoice {
 public:
  void Offer(int index, IconEntry& entry);
  bool Found() const { return index >= 0; }
  const IconEntry& Chosen() const { return chosen; }

 private:
  IconEntry chosen;
  int index = -1;
  int distance = 0;
};

}  // namespace picturekit
