// Icon images of 16-bit programs and libraries (the NE format), read straight from the file.
#include <memory>

#include "iconread.h"
#include "picturekit/icon.h"

namespace picturekit {

namespace {

constexpr unsigned kIconImageType = 0x8003;  // integer type 3
// Resource offsets and lengths count in units of 2^shift bytes; a file a shift beyond this would
// address is larger than any program.
constexpr unsigned kMaxShift = 24;

// The ids of a 16-bit program's icon image reads (a read past the end is a short one).
constexpr ImageReadIds kOldImageIds{corekit::kErrOldImageSeek, corekit::kErrOldImageShort,
                                    corekit::kErrOldImageMemory, corekit::kErrOldImageShort};

}  // namespace

int SearchNeIcons(const ByteSource& source, IconSearch search,
                  const std::function<int(IconEntry& entry)>& use) {
  uint8_t old[64];
  if (!source.Read(0, old, sizeof old) || LE16(old) != 0x5A4D || LE32(old + 60) == 0)
    return corekit::kErrNoOldHeader;
  const uint64_t ne = LE32(old + 60);
  uint8_t header[64];
  if (!source.Read(ne, header, sizeof header)) return corekit::kErrNewHeaderRead;
  if (LE16(header) != 0x454E) return corekit::kErrNewHeaderNotNe;
  const unsigned resourceTable = LE16(header + 36), residentNames = LE16(header + 38);
  if (resourceTable == residentNames) return corekit::kErrNoResourceTable;

  uint64_t at = ne + resourceTable;
  uint8_t word[2];
  if (!source.Read(at, word, 2) || LE16(word) > kMaxShift) return corekit::kErrNoResourceTable;
  const unsigned shift = LE16(word);
  at += 2;

  int error = corekit::kErrNoImageMatches;  // stays when no image matches
  int candidates = 0;
  for (;;) {
    uint8_t type[8];
    if (!source.Read(at, type, 2) || LE16(type) == 0 || !source.Read(at, type, 8)) break;
    const unsigned typeId = LE16(type), count = LE16(type + 2);
    at += 8;
    for (unsigned k = 0; k < count; ++k, at += 12) {
      uint8_t record[12];
      error = corekit::kErrNoImageMatches;
      if (!source.Read(at, record, sizeof record)) return error;
      if (typeId != kIconImageType) continue;
      const uint64_t offset = uint64_t{LE16(record)} << shift;
      const uint64_t size = uint64_t{LE16(record + 2)} << shift;
      const unsigned idWord = LE16(record + 6);
      const int id = (idWord & 0x8000) ? static_cast<int>(idWord & 0x7FFF) : -1;  // -1: named
      IconEntry entry;
      if (int id = ReadImageData(source, offset, size, &entry, kOldImageIds);
          id != corekit::kNoError)
        return id;
      // Candidates are the 16- and 256-colour images; an image shorter than what its header
      // describes is passed over as well.
      if (size < 16 || (LE16(entry.data.data() + 14) != 4 && LE16(entry.data.data() + 14) != 8) ||
          !DeriveIconEntry(&entry))
        continue;
      bool match = true;
      if (search.mode == kSearchById) match = id == search.number;
      if (search.mode == kSearchByPosition) match = candidates >= search.number;
      ++candidates;
      if (!match) continue;
      error = use(entry);
      if (error == corekit::kNoError) return corekit::kNoError;
    }
  }
  return error;
}

}  // namespace picturekit

int CRmIcon::Load16From(const picturekit::ByteSource& source, D3DRMIMAGE* out,
                        const char* iconIndex) {
  const int id = picturekit::SearchNeIcons(source, picturekit::ParseIconIndex(iconIndex),
                                           [&](picturekit::IconEntry& e) {
                                             slot.SetError(corekit::kNoError);
                                             return LoadEntry(out, e) ? corekit::kNoError : slot.Error();
                                           });
  if (id != corekit::kNoError) return Fail(id);
  slot.SetError(corekit::kNoError);
  return 1;
}

PKIcon* CRmIcon::Icon16From(const picturekit::ByteSource& source, int position) {
  PKIcon* icon = nullptr;
  const int id = picturekit::SearchNeIcons(
      source, {picturekit::kSearchByPosition, position}, [&](picturekit::IconEntry& e) {
        auto made = std::make_unique<PKIcon>();
        if (!picturekit::DecodeIconRgba(e, &made->width, &made->height, &made->rgba))
          return corekit::kErrBitmapMake;
        icon = made.release();
        return corekit::kNoError;
      });
  slot.SetError(id);
  return icon;
}
