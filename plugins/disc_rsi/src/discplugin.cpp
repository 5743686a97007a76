/*
 * Lets a host list four CD drives and send them commands through a table of functions. All state
 * sits in the one object g: the count of hosts, the drives taken, a cursor for each of the two
 * listings and the maker of drives. A command passes through DoCommand, which makes and opens the
 * channel's drive on first need and closes it when an action fails; the two track commands go to
 * TrackCommand, which does neither. Listings start with a GetFirst call, which sets the cursor
 * that the GetNext calls move.
 */
#include "discplugin.h"

#include <string>

namespace disc {
namespace {

using platform::media::CdDrive;

constexpr const char* kDescription = "CD Player plugin for TALVO";
constexpr const char* kCommandNames[kCommands] = {
    "start", "stop", "previous track", "next track", "pause", "release pause", "eject CD",
    "un-eject CD"};

// A channel's drive is taken by the first command that needs it and stays taken until a command
// fails or the last host terminates.
struct Channel {
  std::unique_ptr<CdDrive> drive;  // null while closed

  void Close() {
    if (drive) drive->Close();
    drive.reset();
  }
};

struct Module {
  int users = 0;  // RSIInitialise calls not yet answered by RSITerminate
  Channel channels[kChannels];
  int channelCursor = -1;  // -1: ended
  // One cursor serves all channels, so starting a command list on one channel restarts a list
  // under way on another.
  int commandCursor = -1;
  DriveMaker maker;
} g;

std::unique_ptr<CdDrive> MakeDrive(int index) {
  return g.maker ? g.maker(index) : platform::media::MakeCdDrive(index);
}

void Put(char* out, const std::string& text) { RSIPutText(out, text.c_str()); }

void CloseAll() {
  for (Channel& c : g.channels) c.Close();
}

int Initialise(const char*) {
  // Only the step from 0 to 1 closes channels; a second host leaves the drives of the first taken,
  // though the cursors are reset for both.
  if (g.users++ == 0) CloseAll();
  g.channelCursor = g.commandCursor = -1;
  return 1;
}

int Terminate() {
  // The count stops at 0 on a surplus call; below that, the next Initialise would not see itself
  // as the first.
  if (g.users > 0) --g.users;
  if (g.users == 0) CloseAll();
  return 1;
}

int No() { return 0; }
int NoInts(int, int*, int*) { return 0; }
int NoTexts(char*, char*) { return 0; }
int NoChannel(int) { return 0; }

int GetVersion(char* out) { return RSIPutText(out, RSI_VERSION_TEXT); }
int GetDescription(char* out) { return RSIPutText(out, kDescription); }

int HandOutChannel(int* id, char* name) {
  // Stepping past channel 3 ends the list, and it stays ended until GetFirstChannel sets the
  // cursor to 0. Null outputs answer 0 but leave the cursor in place.
  if (g.channelCursor >= kChannels) g.channelCursor = -1;
  if (g.channelCursor < 0 || !id || !name) return 0;
  *id = g.channelCursor;
  Put(name, "CD player " + std::to_string(g.channelCursor + 1));
  return 1;
}

int GetFirstChannel(int* id, char* name) {
  g.channelCursor = 0;
  return HandOutChannel(id, name);
}

int GetNextChannel(int* id, char* name) {
  if (g.channelCursor < 0) return 0;
  ++g.channelCursor;
  return HandOutChannel(id, name);
}

int SetResolution(int, int, int) { return 0; }
int SetColorDepth(int) { return 1; }
// Answers success without writing the depth, so the caller's value stands.
int GetColorDepth(int*) { return 1; }
int GetFrame(int, D3DRMIMAGE*) { return 0; }

bool IsChannel(int channel) { return channel >= 0 && channel < kChannels; }

int HandOutCommand(int* id, char* name) {
  if (g.commandCursor >= kCommands) g.commandCursor = -1;
  if (g.commandCursor < 0 || !id || !name) return 0;
  *id = g.commandCursor;
  Put(name, kCommandNames[g.commandCursor]);
  return 1;
}

int GetFirstCommand(int channel, int* id, char* name) {
  if (!IsChannel(channel)) return 0;
  g.commandCursor = 0;
  return HandOutCommand(id, name);
}

int GetNextCommand(int channel, int* id, char* name) {
  if (!IsChannel(channel) || g.commandCursor < 0) return 0;
  ++g.commandCursor;
  return HandOutCommand(id, name);
}

// Previous and next track work on a drive already taken: the track is the one playing now.
int TrackCommand(Channel& c, int command) {
  int track = 0;
  if (!c.drive || !c.drive->CurrentTrack(&track)) return 0;
  // Next does not check for the last track: on track 3 of 3 it asks for 4 and the drive refuses.
  // Previous on track 1 plays 1 again. A refusal here leaves the drive taken.
  if (command == kNextTrack)
    ++track;
  else if (track > 1)
    --track;
  return c.drive->PlayTrack(track) ? 1 : 0;
}

int DoCommand(int channel, int command) {
  if (!IsChannel(channel) || command < 0 || command >= kCommands) return 0;
  Channel& c = g.channels[channel];
  if (command == kPreviousTrack || command == kNextTrack) return TrackCommand(c, command);
  if (!c.drive) {
    c.drive = MakeDrive(channel);
    // A drive that does not open is dropped at once, so the next command makes a new one.
    if (!c.drive || !c.drive->Open()) {
      c.drive.reset();
      return 0;
    }
  }
  CdDrive& d = *c.drive;
  bool done = false;
  switch (command) {
    case kStart:
    case kReleasePause: done = d.Play(); break;
    case kStop: done = d.Stop(); break;
    case kPause: done = d.Pause(); break;
    case kEject: done = d.Eject(); break;
    case kUnEject: done = d.CloseDoor(); break;
  }
  if (!done) c.Close();  // the next command takes the drive afresh
  return done ? 1 : 0;
}

}  // namespace

void SetDriveMaker(DriveMaker maker) { g.maker = std::move(maker); }

const RSIOperationTable* OperationTable() {
  // The entries are matched by position, so their order must stay that of RSIOperationTable.
  static const RSIOperationTable table = {
      RSI_OPERATION_COUNT, Initialise, Terminate, No, GetVersion, GetDescription, No, No,
      GetFirstChannel, GetNextChannel, SetResolution, NoInts, SetColorDepth, GetColorDepth,
      NoTexts, NoTexts, NoChannel, NoChannel, GetFrame, No, No, GetFirstCommand, GetNextCommand,
      DoCommand};
  return &table;
}

}  // namespace disc
