// The channel table of the film plug-in: ten slots, each a channel file entry with its film,
// read from and written to the channel file; the channel dialog works on it too.
#pragma once

#include <array>
#include <string>

#include "channelfile.h"
#include "filmstream.h"

namespace film {

struct Slot : ChannelEntry {
  FilmStream stream;
};

class CRSIConfig {
 public:
  explicit CRSIConfig(std::string channelFile) : channelFile(std::move(channelFile)) {}

  const std::string& ChannelFile() const { return channelFile; }

  // Reads every slot from the channel file (a missing file leaves them all unused). Films whose
  // path is unchanged stay open; the others close and their channels start afresh. 0 only without a
  // channel file path.
  int FullRead();
  // Reads the file over the channels as they are: a slot whose path changes has its film closed and
  // sets *changed. 0 only without a channel file path.
  int RefreshRead(bool* changed);
  // The channels' entries, for editing apart from the live table.
  ChannelEntries Entries() const;
  // Writes ten channels through a temporary file that replaces the channel file; false when any of
  // it fails, with the old file untouched.
  bool Write(const ChannelEntries& entries) const;
  // The relative copy of the channel file as a new private file in the user's temporary folder;
  // its path, or empty when the channel file cannot be read or the copy cannot be written.
  std::string WriteRelativeCopy() const;

  // The first used slot after `after` (-1 for the first of all); -1 when none follows.
  int NextUsed(int after) const;
  void CloseAll();

  std::array<Slot, kSlots> channels;
  int selected = -1;     // the slot the dialog works on
  int enumeration = -1;  // the slot the channel enumeration handed out last

 private:
  bool ReadText(std::string* text) const;
  // The channel file's channels; all unused when it cannot be read.
  ChannelEntries ReadEntries() const;

  std::string channelFile;
};

}  // namespace film
