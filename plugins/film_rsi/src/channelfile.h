// The channel file: ten channels of three lines each (the id, the film's path, the channel's name),
// kept beside the plug-in as "<plug-in>.cfg", and its relative copy for packing a world, whose
// film paths name the folder of the channel file that takes its place.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace film {

constexpr int kSlots = 10;
constexpr int kLinesPerSlot = 3;
constexpr size_t kLongestLine = 259;  // characters; a longer line spoils its slot
constexpr std::string_view kFolderToken = "?TALVORWQDIR?";

struct ChannelEntry {
  int id = -1;  // -1: unused; else the slot's own number
  std::string path;
  std::string name;
  bool Used() const { return id != -1; }
};

using ChannelEntries = std::array<ChannelEntry, kSlots>;

// The channel file's path for a plug-in's own path: its last three characters replaced by "cfg";
// empty for a path of three characters or fewer.
std::string ChannelFilePath(std::string_view ownPath);

// The folder of a stored path, cut at its last separator of either kind (excluded).
std::string FolderOf(std::string_view path);

// Reads the text of a channel file (LF or CR LF lines) that lies in `folder`. Slots the text does
// not reach, and channels with a line that is too long or an id other than -1 or their own number,
// come out unused, with no path and no name. A path line beginning with the folder token names
// `folder` followed by the line's part from its last separator on.
ChannelEntries ParseChannelFile(std::string_view text, std::string_view folder);

// The text of a channel file: every slot, LF lines; an unused slot as "-1" and two empty lines.
std::string FormatChannelFile(const ChannelEntries& entries);

// The relative copy of a channel file's text: the same lines, LF ended, each path line that holds
// a path rewritten as the folder token followed by its last separator and file name.
std::string RelativeCopy(std::string_view text);

}  // namespace film
