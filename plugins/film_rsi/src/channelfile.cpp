#include "channelfile.h"

#include <cstdlib>
#include <vector>

namespace film {

namespace {

constexpr int kLines = kSlots * kLinesPerSlot;

size_t LastSeparator(std::string_view text) { return text.find_last_of("/\\"); }

// The first `kLines` lines, each without its LF or CR LF ending; a last line without an ending
// counts too.
std::vector<std::string_view> Lines(std::string_view text) {
  // The views point into the caller's text, which must outlive them.
  std::vector<std::string_view> lines;
  while (!text.empty() && lines.size() < kLines) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

// The decimal number a line begins with, as the id of slot `slot`; -2 when it is neither -1 nor
// the slot's own number.
int SlotId(std::string_view line, int slot) {
  // strtol needs a terminated string, hence the copy. It stops at the first character that is no
  // digit, so "3 x" is id 3 in slot 3 and -2 elsewhere.
  const std::string text(line);
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  return value == -1 || value == slot ? static_cast<int>(value) : -2;
}

std::string ExpandFolderToken(std::string_view line, std::string_view folder) {
  if (line.substr(0, kFolderToken.size()) != kFolderToken) return std::string(line);
  const std::string_view rest = line.substr(kFolderToken.size());
  const size_t last = LastSeparator(rest);
  // With folder "/w", the token followed by "\films\a.avi" gives "/w\a.avi", and followed by plain
  // "a.avi" gives "/w/a.avi".
  const std::string name =
      last == std::string_view::npos ? "/" + std::string(rest) : std::string(rest.substr(last));
  return std::string(folder) + name;
}

}  // namespace

std::string ChannelFilePath(std::string_view ownPath) {
  if (ownPath.size() <= 3) return {};
  return std::string(ownPath.substr(0, ownPath.size() - 3)) + "cfg";
}

std::string FolderOf(std::string_view path) {
  const size_t last = LastSeparator(path);
  return last == std::string_view::npos ? std::string{} : std::string(path.substr(0, last));
}

ChannelEntries ParseChannelFile(std::string_view text, std::string_view folder) {
  const std::vector<std::string_view> lines = Lines(text);
  ChannelEntries entries;
  for (int slot = 0; slot < kSlots; ++slot) {
    const size_t first = static_cast<size_t>(slot) * kLinesPerSlot;
    if (first >= lines.size()) break;
    // Lines past the end read as empty, so a text may stop inside a slot.
    auto line = [&](size_t i) { return first + i < lines.size() ? lines[first + i] : ""; };
    bool fits = true;
    // Measures the lines as stored; a path may grow longer once the token is expanded.
    for (size_t i = 0; i < kLinesPerSlot; ++i) fits = fits && line(i).size() <= kLongestLine;
    const int id = SlotId(line(0), slot);
    if (!fits || id == -2) continue;  // left unused; the channels after it keep their lines
    ChannelEntry& e = entries[slot];
    e.id = id;
    if (id == -1) continue;
    e.path = ExpandFolderToken(line(1), folder);
    e.name = std::string(line(2));
  }
  return entries;
}

std::string FormatChannelFile(const ChannelEntries& entries) {
  std::string text;
  for (const ChannelEntry& e : entries) {
    if (!e.Used()) {
      // Three lines even when unused, or the later slots would move.
      text += "-1\n\n\n";
      continue;
    }
    text += std::to_string(e.id) + "\n" + e.path + "\n" + e.name + "\n";
  }
  return text;
}

std::string RelativeCopy(std::string_view text) {
  std::string copy;
  int count = 0;
  for (std::string_view line : Lines(text)) {
    // The path is the second line of each slot. "/films/a.avi" becomes the token and "/a.avi"; a
    // line already in that form comes out the same.
    if (count == 1 && !line.empty()) {
      const size_t last = LastSeparator(line);
      copy += std::string(kFolderToken) +
              (last == std::string_view::npos ? "\\" + std::string(line)
                                              : std::string(line.substr(last)));
    } else {
      copy += line;
    }
    copy += '\n';
    count = (count + 1) % kLinesPerSlot;
  }
  return copy;
}

}  // namespace film
