// The icons a file offers, one picture each, for the icon pickers. Positions in these lists are
// the icon index texts the texture loads take, so a picker's choice and the later load name the
// same icon. Each get searches the file again from its start.
#include <cstdlib>
#include <memory>

#include "corekit/texthelp.h"
#include "iconread.h"
#include "picturekit/icon.h"

// Frees a picture that one of the calls below handed out. Those are made with new and released
// from their owner, so each goes back here once; null is allowed.
void PKDestroyIcon(PKIcon* icon) { delete icon; }

namespace picturekit {

// Turns UTF-16 into UTF-8. A high half followed by a low half is joined and both units are
// consumed: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98 80.
std::string Utf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    else if (c >= 0xD800 && c < 0xE000)
      c = 0xFFFD;  // a lone half of a pair
    // The length follows from the value: below 0x80 one byte, below 0x800 two, below 0x10000
    // three, else four. For example 0xE9 becomes C3 A9.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Keeps the best image seen so far. The entry is moved from only when it takes the lead; a refused
// or losing entry is left intact for the caller.
void DisplayChoice::Offer(int i, IconEntry& entry) {
  if (IconEntryRefusal(entry) != 0) return;
  // Both sides count: 48 x 48 and 16 x 16 are each 32 away, and the tie then goes to 48 x 48 for
  // its larger area.
  const int d = std::abs(entry.width - 32) + std::abs(entry.height - 32);
  // The first usable image is taken without comparison, because distance starts at 0 and nothing
  // can be nearer than that.
  if (index >= 0) {
    // Equally near: the larger (it shrinks better than the smaller grows), then the deeper.
    const int64_t area = int64_t{entry.width} * entry.height;
    const int64_t chosenArea = int64_t{chosen.width} * chosen.height;
    const bool better = d < distance ||
                        (d == distance && (area > chosenArea ||
                                           (area == chosenArea && entry.depth > chosen.depth)));
    if (!better) return;
  }
  index = i;
  distance = d;
  chosen = std::move(entry);
}

namespace {

// The caller owns the result and ends it with PKDestroyIcon. When decoding fails the half-made
// icon is freed here and null returned.
PKIcon* MakeIcon(const IconEntry& entry) {
  auto icon = std::make_unique<PKIcon>();
  if (!DecodeIconRgba(entry, &icon->width, &icon->height, &icon->rgba)) return nullptr;
  return icon.release();
}

}  // namespace

}  // namespace picturekit

// Runs all images of the group past a DisplayChoice and decodes just the winner. A read error
// gives null even if an earlier image was usable, and no error id is recorded here.
PKIcon* CRmIcon::IconOfGroup(const picturekit::PeResources& module, int group) {
  picturekit::DisplayChoice choice;
  const int id = module.ReadGroup(static_cast<size_t>(group),
                                  [&](int i, picturekit::IconEntry& e) { choice.Offer(i, e); });
  if (id != corekit::kNoError || !choice.Found()) return nullptr;
  return picturekit::MakeIcon(choice.Chosen());
}

// Tells whether a group exists at this position and, if out is given, its id and name. The
// enumeration below passes null for out to test a position alone.
int CRmIcon::RIFind32IconName(EXEDLLICONINFO* info, int position, RIGroupName* out) {
  if (!info || !info->module) return Fail(corekit::kErrNoIconGroup);
  const auto& groups = info->module->Groups();
  const int g = picturekit::FindIconGroup(groups, {picturekit::kSearchByPosition, position});
  if (g < 0) return Fail(corekit::kErrNoIconGroup);
  if (out) {
    out->id = groups[g].id;
    out->name = picturekit::Utf8(groups[g].name);
  }
  return 1;
}

int CRmIcon::RIOpen32DLLIcon(const char* file) {
  if (!file || !*file) return Fail(corekit::kErrEmptyFileName);
  // One enumeration at a time: RIClose32DLLIcon has to come before the next open.
  if (programInfo.module || programInfo.source) return Fail(corekit::kErrEnumerationOpen);
  Reset();
  auto source = std::make_unique<picturekit::FileSource>(file);
  if (!source->IsOpen()) return Fail(corekit::kErrProgramLoad);
  auto module = picturekit::PeResources::Open(*source);
  if (!module) return Fail(corekit::kErrProgramLoad);
  programInfo.file = file;
  // The module keeps a reference to the source, so the two are stored together and the source must
  // outlive the module. Moving the unique_ptr leaves the source at the same address, which keeps
  // that reference valid.
  programInfo.source = std::move(source);
  programInfo.module = std::move(module);
  return 1;
}

PKIcon* CRmIcon::RIGetFirst32DLLIcon() {
  if (!programInfo.module) {
    Fail(corekit::kErrEnumerationNotOpen);
    return nullptr;
  }
  enumIndex = 0;
  if (!RIFind32IconName(&programInfo, enumIndex, nullptr)) {
    enumIndex = -1;
    return nullptr;
  }
  // Null here means the group exists but gave no picture. The position stays on it, so
  // RIGetNext32DLLIcon can go on past it.
  return IconOfGroup(*programInfo.module, enumIndex);
}

PKIcon* CRmIcon::RIGetNext32DLLIcon() {
  if (enumIndex == -1 || !programInfo.module) {
    Fail(corekit::kErrEnumerationNotOpen);
    return nullptr;
  }
  ++enumIndex;
  if (!RIFind32IconName(&programInfo, enumIndex, nullptr)) {
    // Steps back at the end of the list. With three groups the position goes from 2 to 3, fails
    // and returns to 2, so repeated calls fail alike.
    --enumIndex;
    return nullptr;
  }
  return IconOfGroup(*programInfo.module, enumIndex);
}

int CRmIcon::RIClose32DLLIcon() {
  enumIndex = -1;
  ReleaseModule();
  return 1;
}

// Tries the file as an icon file, then as a 32- or 64-bit program, then as a 16-bit one. Null
// without a new error means a recognised file that yields no icon; null with kErrNoIconSource
// means the file could not serve as a source.
PKIcon* CRmIcon::RIGetIcoIcon(const char* file) {
  picturekit::FileSource source(file ? file : "");
  uint8_t header[6];
  if (!source.IsOpen() || !source.Read(0, header, sizeof header)) {
    Fail(corekit::kErrNoIconSource);
    return nullptr;
  }
  if (picturekit::LE16(header) == 0 && picturekit::LE16(header + 2) == 1) {
    if (picturekit::LE16(header + 4) == 0) return nullptr;  // an icon file without images
    picturekit::DisplayChoice choice;
    const int id = picturekit::ReadIcoImages(
        source, [&](int i, picturekit::IconEntry& e) { choice.Offer(i, e); });
    PKIcon* icon = id == corekit::kNoError && choice.Found() ? picturekit::MakeIcon(choice.Chosen()) : nullptr;
    if (!icon) Fail(corekit::kErrNoIconSource);
    return icon;
  }
  if (auto module = picturekit::PeResources::Open(source))
    return module->Groups().empty() ? nullptr : IconOfGroup(*module, 0);
  // Icon16From overwrites the error slot whatever happens, so the earlier error is kept here and
  // put back on the outcomes that are not failures.
  const int keep = slot.Error();
  if (PKIcon* icon = Icon16From(source, 0)) {
    slot.SetError(keep);
    return icon;
  }
  // A 16-bit program without icons has none to give; anything else is no icon source.
  if (slot.Error() == corekit::kErrNoImageMatches) {
    slot.SetError(keep);
    return nullptr;
  }
  Fail(corekit::kErrNoIconSource);
  return nullptr;
}

// Checks that the file opens and keeps just its name; each get opens it anew. Its format is not
// looked at until the first icon is asked for.
int CRmIcon::RIOpen16DLLIcon(const char* file) {
  if (!file || !*file) return Fail(corekit::kErrEmptyFileName);
  if (!picturekit::FileSource(file).IsOpen()) return Fail(corekit::kErrOldProgramOpen);
  Reset();
  RUSafeStrncpy(file16, file, RI_FILE_NAME_SIZE);
  enumIndex = -1;
  return 1;
}

PKIcon* CRmIcon::RIGetFirst16DLLIcon() {
  if (!file16[0]) {
    Fail(corekit::kErrEnumerationNotOpen);
    return nullptr;
  }
  enumIndex = 0;
  picturekit::FileSource source(file16);
  PKIcon* icon = source.IsOpen() ? Icon16From(source, enumIndex) : nullptr;
  if (!source.IsOpen()) Fail(corekit::kErrProgramOpen);
  // Without a first icon the walk counts as not started, and RIGetNext16DLLIcon then refuses.
  if (!icon) enumIndex = -1;
  return icon;
}

PKIcon* CRmIcon::RIGetNext16DLLIcon() {
  if (enumIndex == -1 || !file16[0]) {
    Fail(corekit::kErrEnumerationNotOpen);
    return nullptr;
  }
  ++enumIndex;
  picturekit::FileSource source(file16);
  PKIcon* icon = source.IsOpen() ? Icon16From(source, enumIndex) : nullptr;
  if (!source.IsOpen()) Fail(corekit::kErrProgramOpen);
  if (!icon) --enumIndex;
  return icon;
}

int CRmIcon::RIClose16DLLIcon() {
  enumIndex = -1;
  // An empty name marks the 16-bit enumeration as closed. The position is shared with the 32-bit
  // walk.
  file16[0] = '\0';
  return 1;
}
