// Icon groups of 32- and 64-bit programs and libraries (the PE format), read from the file's
// resource directory without running or mapping anything.
#include <cstring>

#include "corekit/texthelp.h"
#include "iconread.h"
#include "picturekit/icon.h"

namespace picturekit {

namespace {

constexpr int kIconType = 3;
constexpr int kGroupIconType = 14;
constexpr uint32_t kHighBit = 0x80000000u;

struct Section {
  uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

// The ids of a group image's read: any failure but memory is a failed load.
constexpr ImageReadIds kGroupImageIds{corekit::kErrGroupImageNotLoaded, corekit::kErrGroupImageNotLoaded,
                                      corekit::kErrGroupImageMemory, corekit::kErrGroupImageNotLoaded};

}  // namespace

// Reads the headers and the resource directory of a program: root (resource types), names,
// languages, data entries. Offsets inside the directory are relative to its start and must stay
// within the section that holds it.
class PeParser {
 public:
  explicit PeParser(PeResources* out) : out(out), source(out->source) {}

  bool ReadHeaders() {
    uint8_t dos[64];
    if (!source.Read(0, dos, sizeof dos) || LE16(dos) != 0x5A4D) return false;
    const uint64_t pe = LE32(dos + 60);
    uint8_t fileHeader[24];
    if (pe == 0 || !source.Read(pe, fileHeader, sizeof fileHeader) ||
        std::memcmp(fileHeader, "PE\0\0", 4) != 0)
      return false;
    const unsigned sectionCount = LE16(fileHeader + 6);
    const unsigned optionalSize = LE16(fileHeader + 20);
    std::vector<uint8_t> optional(optionalSize);
    if (optionalSize < 2 || !ReadInto(source, pe + 24, &optional)) return false;
    // The data directories follow the fixed fields, which are longer in a 64-bit program.
    size_t directories = 0;
    switch (LE16(optional.data())) {
      case 0x10B: directories = 96; break;
      case 0x20B: directories = 112; break;
      default: return false;
    }
    if (optionalSize < directories) return false;
    const uint32_t directoryCount = LE32(optional.data() + directories - 4);
    if (directoryCount > 2 && directories + 3 * 8 <= optionalSize) {
      resourceRva = LE32(optional.data() + directories + 2 * 8);
      resourceSize = LE32(optional.data() + directories + 2 * 8 + 4);
    }
    std::vector<uint8_t> table(40 * size_t{sectionCount});
    if (!ReadInto(source, pe + 24 + optionalSize, &table)) return false;
    for (unsigned i = 0; i < sectionCount; ++i) {
      const uint8_t* s = table.data() + 40 * size_t{i};
      sections.push_back({LE32(s + 12), LE32(s + 8), LE32(s + 16), LE32(s + 20)});
    }
    return true;
  }

  // File offset of an address of the loaded image, and how many bytes from there the file holds.
  bool Map(uint32_t rva, uint64_t* offset, uint64_t* available) const {
    for (const Section& s : sections) {
      if (rva < s.virtualAddress) continue;
      const uint64_t into = rva - s.virtualAddress;
      if (into >= s.rawSize) continue;
      *offset = uint64_t{s.rawOffset} + into;
      *available = s.rawSize - into;
      return true;
    }
    return false;
  }

  void ReadResources() {
    if (resourceRva == 0 || resourceSize == 0 || !Map(resourceRva, &base, &limit)) return;
    std::vector<Entry> types;
    if (!ReadDirectory(0, &types)) return;
    for (const Entry& t : types) {
      if (t.named || !t.subdirectory) continue;
      if (t.id == kGroupIconType && out->groups.empty()) ReadNames(t.offset, &out->groups);
      if (t.id == kIconType && out->icons.empty()) ReadNames(t.offset, &out->icons);
    }
  }

 private:
  struct Entry {
    bool named = false;
    int id = -1;
    uint32_t nameOffset = 0;
    bool subdirectory = false;
    uint32_t offset = 0;
  };

  bool Read(uint64_t at, void* buffer, size_t n) const {
    return at <= limit && n <= limit - at && (n == 0 || source.Read(base + at, buffer, n));
  }

  bool ReadDirectory(uint32_t at, std::vector<Entry>* entries) const {
    uint8_t header[16];
    if (!Read(at, header, sizeof header)) return false;
    const size_t count = size_t{LE16(header + 12)} + LE16(header + 14);
    std::vector<uint8_t> raw(8 * count);
    if (!Read(uint64_t{at} + 16, raw.data(), raw.size())) return false;
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* r = raw.data() + 8 * i;
      Entry e;
      const uint32_t name = LE32(r), data = LE32(r + 4);
      e.named = (name & kHighBit) != 0;
      if (e.named)
        e.nameOffset = name & ~kHighBit;
      else
        e.id = static_cast<int>(name & 0xFFFF);
      e.subdirectory = (data & kHighBit) != 0;
      e.offset = data & ~kHighBit;
      entries->push_back(e);
    }
    return true;
  }

  // The resources of one type, each with the data of its first language.
  void ReadNames(uint32_t at, std::vector<ResourceEntry>* resources) const {
    std::vector<Entry> names;
    if (!ReadDirectory(at, &names)) return;
    for (const Entry& n : names) {
      ResourceEntry r;
      r.id = n.id;
      if (n.named && !ReadName(n.nameOffset, &r.name)) continue;
      std::vector<Entry> languages;
      if (n.subdirectory && ReadDirectory(n.offset, &languages) && !languages.empty() &&
          !languages.front().subdirectory) {
        uint8_t data[16];
        uint64_t offset = 0, available = 0;
        // The data must lie within its section and within the file, which a section's
        // stated size may overrun.
        if (Read(languages.front().offset, data, sizeof data) &&
            Map(LE32(data), &offset, &available) && LE32(data + 4) <= available &&
            offset <= source.Size() && LE32(data + 4) <= source.Size() - offset) {
          r.found = true;
          r.offset = offset;
          r.size = LE32(data + 4);
        }
      }
      resources->push_back(std::move(r));
    }
  }

  bool ReadName(uint32_t at, std::u16string* name) const {
    uint8_t length[2];
    if (!Read(at, length, 2)) return false;
    std::vector<uint8_t> raw(2 * size_t{LE16(length)});
    if (!Read(uint64_t{at} + 2, raw.data(), raw.size())) return false;
    for (size_t i = 0; i < raw.size(); i += 2) name->push_back(static_cast<char16_t>(LE16(&raw[i])));
    return true;
  }

  PeResources* out;
  const ByteSource& source;
  std::vector<Section> sections;
  uint32_t resourceRva = 0, resourceSize = 0;
  uint64_t base = 0, limit = 0;
};

std::unique_ptr<PeResources> PeResources::Open(const ByteSource& source) {
  std::unique_ptr<PeResources> resources(new PeResources(source));
  PeParser parser(resources.get());
  if (!parser.ReadHeaders()) return nullptr;
  parser.ReadResources();
  return resources;
}

int PeResources::ReadGroup(size_t g, IconSink sink) const {
  if (g >= groups.size() || !groups[g].found) return corekit::kErrGroupNotFound;
  const ResourceEntry& group = groups[g];
  std::vector<uint8_t> directory(group.size);
  if (!ReadInto(source, group.offset, &directory)) return corekit::kErrGroupNotLoaded;
  // A 6-byte header whose third word counts the images, then 14 bytes an image, the image's
  // resource id in the last two.
  if (directory.size() < 6) return corekit::kErrGroupImageValues;
  const size_t count = LE16(directory.data() + 4);
  if (count == 0 || directory.size() < 6 + 14 * count) return corekit::kErrGroupImageValues;
  for (size_t i = 0; i < count; ++i) {
    const int id = LE16(directory.data() + 6 + 14 * i + 12);
    const ResourceEntry* icon = nullptr;
    for (const ResourceEntry& r : icons)
      if (r.id == id) {
        icon = &r;
        break;
      }
    if (!icon) return corekit::kErrGroupImageNotFound;
    if (!icon->found) return corekit::kErrGroupImageNotLoaded;
    IconEntry entry;
    if (int id = ReadImageData(source, icon->offset, icon->size, &entry, kGroupImageIds);
        id != corekit::kNoError)
      return id;
    if (!DeriveIconEntry(&entry)) return corekit::kErrGroupImageValues;
    sink(static_cast<int>(i), entry);
  }
  return corekit::kNoError;
}

IconSearch ParseIconIndex(const char* text) {
  if (!text) text = "";
  int n = 0;
  if (text[0] == '-') {
    RUSafeATOI(text + 1, &n);
    return n != 0 ? IconSearch{kSearchById, n} : IconSearch{kSearchFirst, 0};
  }
  RUSafeATOI(text, &n);
  return {kSearchByPosition, n};
}

int FindIconGroup(const std::vector<ResourceEntry>& groups, IconSearch search) {
  int counter = 0;
  for (size_t i = 0; i < groups.size(); ++i) {
    switch (search.mode) {
      case kSearchById:
        // A group with a name has no id to compare: it is taken as the first group would be.
        if (groups[i].id < 0 || groups[i].id == search.number) return static_cast<int>(i);
        break;
      case kSearchByPosition:
        if (counter >= search.number) return static_cast<int>(i);
        ++counter;
        break;
      default:
        return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace picturekit

int CRmIcon::RILoadEXEIconIntoDX(D3DRMIMAGE* out, const char* file, const char* iconIndex) {
  Reset();
  RISetComment(file);
  picturekit::FileSource source(file ? file : "");
  if (!source.IsOpen()) return Fail(corekit::kErrProgramOpen);  // neither path can read it
  return LoadExeFrom(source, out, iconIndex);
}

int CRmIcon::LoadExeFrom(const picturekit::ByteSource& source, D3DRMIMAGE* out,
                         const char* iconIndex) {
  std::unique_ptr<picturekit::PeResources> module = picturekit::PeResources::Open(source);
  if (!module) {
    slot.SetError(corekit::kErrProgramLoad);
    return Load16From(source, out, iconIndex);
  }
  const int group = picturekit::FindIconGroup(module->Groups(), picturekit::ParseIconIndex(iconIndex));
  if (group < 0) return Fail(corekit::kErrGroupNoMatch);
  picturekit::IconEntry chosen;
  int refusal = 0;
  const int id = module->ReadGroup(static_cast<size_t>(group), [&](int i, picturekit::IconEntry& e) {
    OfferEntry(i, e, &chosen, &refusal);
  });
  if (id != corekit::kNoError) return Fail(id);
  if (pickIndex < 0) return Fail(refusal ? refusal : corekit::kErrGroupImageValues);
  return LoadEntry(out, chosen);
}
