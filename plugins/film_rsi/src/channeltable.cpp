/*
 * Moves channel entries between the channel file and the live slots. Both reads parse the whole
 * file first and then assign only the ChannelEntry part of each slot, so the film stream beside it
 * is left alone unless the code closes or resets it. Write takes separate entries and does not
 * touch the live slots, so a caller has to read again to bring them in line.
 */
#include "channeltable.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/sys/readfile.h"
#include "platform/sys/replacefile.h"

namespace film {

namespace {

constexpr size_t kLargestFile = 1 << 20;  // far beyond thirty lines of a path's length

std::string TempFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder && *folder ? folder : "/tmp";
}

}  // namespace

bool CRSIConfig::ReadText(std::string* text) const {
  FILE* in = platform::sys::OpenRegularFile(channelFile);
  if (!in) return false;
  text->resize(kLargestFile);
  // fread's count cuts the buffer to the bytes present; whatever lies beyond 1 MiB is not read.
  text->resize(std::fread(text->data(), 1, kLargestFile, in));
  std::fclose(in);
  return true;
}

ChannelEntries CRSIConfig::ReadEntries() const {
  std::string text;
  return ReadText(&text) ? ParseChannelFile(text, FolderOf(channelFile)) : ChannelEntries{};
}

int CRSIConfig::FullRead() {
  if (channelFile.empty()) return 0;
  const ChannelEntries read = ReadEntries();
  for (int k = 0; k < kSlots; ++k) {
    Slot& slot = channels[k];
    // A slot without an open film is reset even when its path is the same, which also drops a size
    // or command set before the first frame.
    if (!(slot.stream.IsOpen() && slot.path == read[k].path)) slot.stream.Reset();
    static_cast<ChannelEntry&>(slot) = read[k];
  }
  selected = -1;
  return 1;
}

int CRSIConfig::RefreshRead(bool* changed) {
  if (channelFile.empty()) return 0;
  const ChannelEntries read = ReadEntries();
  for (int k = 0; k < kSlots; ++k) {
    Slot& slot = channels[k];
    if (slot.path != read[k].path) {
      // Close, unlike Reset, keeps the size and command for the new film. *changed is only set
      // here, so the caller must start it at false.
      slot.stream.Close();
      *changed = true;
    }
    static_cast<ChannelEntry&>(slot) = read[k];
  }
  selected = -1;
  return 1;
}

ChannelEntries CRSIConfig::Entries() const {
  ChannelEntries entries;
  for (int k = 0; k < kSlots; ++k) entries[k] = channels[k];
  return entries;
}

bool CRSIConfig::Write(const ChannelEntries& entries) const {
  const std::string text = FormatChannelFile(entries);
  platform::sys::ReplaceFile out;
  return out.Open(channelFile, false) &&
         std::fwrite(text.data(), 1, text.size(), out.File()) == text.size() && out.Commit();
}

std::string CRSIConfig::WriteRelativeCopy() const {
  std::string text;
  if (channelFile.empty() || !ReadText(&text)) return {};
  const std::string copy = RelativeCopy(text);
  std::string path = TempFolder() + "/film_rsi-XXXXXX.nfg";
  // mkstemps writes the final name into path; 4 is the length of ".nfg", which stays.
  const int fd = mkstemps(path.data(), 4);
  if (fd < 0) return {};
  FILE* out = fdopen(fd, "wb");
  bool ok = out && std::fwrite(copy.data(), 1, copy.size(), out) == copy.size();
  // fclose closes fd as well, so close is only for a failed fdopen. Its result counts because
  // buffered bytes may reach the disk only then.
  ok = (out ? std::fclose(out) == 0 : close(fd) == 0) && ok;
  if (!ok) {
    unlink(path.c_str());
    return {};
  }
  return path;
}

int CRSIConfig::NextUsed(int after) const {
  for (int k = after + 1; k < kSlots; ++k)
    if (channels[k].Used()) return k;
  return -1;
}

void CRSIConfig::CloseAll() {
  for (Slot& slot : channels) slot.stream.Close();
}

}  // namespace film
