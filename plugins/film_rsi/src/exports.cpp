// The 23 operations of the film plug-in. One module state serves the process: every host that
// loads the plug-in (a render driver, the world normaliser, the channel chooser) shares it, so
// initialising is counted and only the last RSITerminate closes the films.
#include <cstdio>
#include <memory>
#include <string>

#include "channeltable.h"
#include "corekit/streamcontract.h"
#include "filmdialogs.h"

namespace film {
namespace {

constexpr const char* kDescription = "Use animated AVI files as TALVO textures";
constexpr const char* kCommandNames[] = {"Start", "Stop", "Rewind"};
constexpr int kCommands = 3;

struct Module {
  int users = 0;  // RSIInitialise calls not yet answered by RSITerminate
  std::string ownPath;
  std::string channelFile;
  std::unique_ptr<CRSIConfig> table;
  int commandCursor = -1;  // -1: ended; else the id handed out last
  int configCursor = -1;   // -1 before the first file; then 1, 2, 3
  int configSlot = -1;     // the slot whose film was listed last
  std::string copyPath;    // the relative copy handed out last

  void DropCopy() {
    if (!copyPath.empty()) std::remove(copyPath.c_str());
    copyPath.clear();
  }
};

Module g;

void Put(char* out, const std::string& text) { RSIPutText(out, text.c_str()); }

// The slot of a channel id that a world names; null without a table or outside 0 to 9.
Slot* SlotOf(int channel) {
  return g.table && channel >= 0 && channel < kSlots ? &g.table->channels[channel] : nullptr;
}

bool IsChannel(int channel) { return channel >= 0 && channel < kSlots; }

int Initialise(const char* ownPath) {
  ++g.users;  // every host answers with RSITerminate, whatever this answers
  g.commandCursor = g.configCursor = -1;
  g.ownPath = ownPath ? ownPath : "";
  g.channelFile = ChannelFilePath(g.ownPath);
  if (g.table) return 1;  // a later host shares the table as it is
  if (g.channelFile.empty()) return 0;
  g.table = std::make_unique<CRSIConfig>(g.channelFile);
  return g.table->FullRead();
}

int Terminate() {
  if (g.users > 0) --g.users;
  g.DropCopy();
  if (g.users == 0) g.table.reset();  // closes every film and frees the pictures
  return 1;
}

int RefreshConfig() {
  bool changed = false;
  return g.table && g.table->RefreshRead(&changed) && changed ? 1 : 0;
}

int GetVersion(char* out) { return RSIPutText(out, RSI_VERSION_TEXT); }
int GetDescription(char* out) { return RSIPutText(out, kDescription); }

int Yes() { return 1; }

int DisplayChannelSetup() { return g.table && RunChannelDialog(*g.table) ? 1 : 0; }

int DisplayCommandSetup() { return RunCommandDialog() ? 1 : 0; }

int HandOut(int slot, int* id, char* name) {
  g.table->enumeration = slot;
  if (slot < 0) return 0;
  *id = g.table->channels[slot].id;
  Put(name, g.table->channels[slot].name);
  return 1;
}

int GetFirstChannel(int* id, char* name) {
  if (!g.table || !id || !name || !g.table->FullRead()) return 0;
  return HandOut(g.table->NextUsed(-1), id, name);
}

int GetNextChannel(int* id, char* name) {
  if (!g.table || !id || !name || g.table->enumeration < 0) return 0;
  return HandOut(g.table->NextUsed(g.table->enumeration), id, name);
}

int SetResolution(int channel, int width, int height) {
  Slot* slot = SlotOf(channel);
  if (!slot || width < 1 || height < 1 || width > kLargestSide || height > kLargestSide) return 0;
  slot->stream.width = width;
  slot->stream.height = height;
  return 1;
}

int GetResolution(int channel, int* width, int* height) {
  Slot* slot = SlotOf(channel);
  if (!slot || !width || !height) return 0;
  *width = slot->stream.width;
  *height = slot->stream.height;
  return 1;
}

int SetColorDepth(int bits) { return bits == kDepth ? 1 : 0; }

int GetColorDepth(int* bits) {
  if (!bits) return 0;
  *bits = kDepth;
  return 1;
}

int GetFirstConfigFileName(char* from, char* as) {
  if (g.ownPath.empty() || !from || !as) return 0;
  Put(from, g.ownPath);
  Put(as, g.ownPath);
  g.configCursor = 1;
  return 1;
}

// After the plug-in itself: the relative copy standing in for the channel file, then each film.
int GetNextConfigFileName(char* from, char* as) {
  if (!from || !as) return 0;
  switch (g.configCursor) {
    case 1: {
      g.configCursor = 2;
      g.DropCopy();
      if (g.table) g.copyPath = g.table->WriteRelativeCopy();
      if (g.copyPath.empty()) return 0;
      Put(from, g.copyPath);
      Put(as, g.channelFile);
      return 1;
    }
    case 2:
    case 3: {
      if (!g.table || (g.configCursor == 2 && !g.table->FullRead())) return 0;
      const int slot = g.table->NextUsed(g.configCursor == 2 ? -1 : g.configSlot);
      if (slot < 0) return 0;
      g.configCursor = 3;
      g.configSlot = slot;
      Put(from, g.table->channels[slot].path);
      Put(as, g.table->channels[slot].path);
      return 1;
    }
    default:
      return 0;
  }
}

int IsFrameAvailable(int channel) {
  Slot* slot = SlotOf(channel);
  return slot && slot->Used() ? 1 : 0;
}

int AdvanceByOneFrame(int channel) {
  Slot* slot = SlotOf(channel);
  return slot && slot->stream.Advance() ? 1 : 0;
}

int GetFrame(int channel, D3DRMIMAGE* image) {
  Slot* slot = SlotOf(channel);
  if (!slot || !image) return 0;
  if (!slot->stream.IsOpen() && !slot->stream.Open(slot->path)) return 0;  // tried again next time
  slot->stream.Fill(image);
  return 1;
}

int HandOutCommand(int* id, char* name) {
  *id = g.commandCursor;
  Put(name, kCommandNames[g.commandCursor]);
  return 1;
}

int GetFirstCommand(int channel, int* id, char* name) {
  if (!IsChannel(channel) || !id || !name) return 0;
  g.commandCursor = 0;
  return HandOutCommand(id, name);
}

int GetNextCommand(int channel, int* id, char* name) {
  if (!IsChannel(channel) || !id || !name || g.commandCursor < 0) return 0;
  if (++g.commandCursor >= kCommands) {
    g.commandCursor = -1;
    return 0;
  }
  return HandOutCommand(id, name);
}

int DoCommand(int channel, int command) {
  Slot* slot = SlotOf(channel);
  if (!slot || command < kStart || command > kRewind) return 0;
  slot->stream.command = command;
  return 1;
}

}  // namespace
}  // namespace film

extern "C" RSI_EXPORT const RSIOperationTable* RSIGetOperationTable(void) {
  using namespace film;
  static const RSIOperationTable table = {
      RSI_OPERATION_COUNT, Initialise, Terminate, RefreshConfig, GetVersion, GetDescription, Yes,
      DisplayChannelSetup, GetFirstChannel, GetNextChannel, SetResolution, GetResolution,
      SetColorDepth, GetColorDepth, GetFirstConfigFileName, GetNextConfigFileName,
      IsFrameAvailable, AdvanceByOneFrame, GetFrame, Yes, DisplayCommandSetup, GetFirstCommand,
      GetNextCommand, DoCommand};
  return &table;
}
