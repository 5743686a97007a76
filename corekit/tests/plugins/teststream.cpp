// A stream plug-in for the host's tests: two channels that count frames, three commands, and the
// files that go with it. It notes what the host asks of it in the file $TALVO_TEST_RSI_LOG, each
// picture it hands out in the file $TALVO_TEST_RSI_FRAMES (a line a picture), names
// extra files from the folder $TALVO_TEST_RSI_FILES, and refuses to start while
// $TALVO_TEST_RSI_REFUSE is set. Built with TEST_RSI_COUNT operations and TEST_RSI_VERSION.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "corekit/streamcontract.h"

namespace {

std::string g_ownPath;
int g_channelCursor = 0;
int g_configCursor = 0;
int g_depth = 0;
int g_width[2] = {0, 0};
int g_height[2] = {0, 0};
uint32_t g_pixel = 0;
uint16_t g_pixel16 = 0;  // the same count at 16 bits (5-5-5): blue counts to 31 and starts again
D3DRMIMAGE g_image{};

void Note(const std::string& what) {
  const char* log = std::getenv("TALVO_TEST_RSI_LOG");
  if (!log || !*log) return;
  if (FILE* f = std::fopen(log, "ab")) {
    std::fprintf(f, "%s\n", what.c_str());
    std::fclose(f);
  }
}

void NoteFrame() {
  const char* frames = std::getenv("TALVO_TEST_RSI_FRAMES");
  if (!frames || !*frames) return;
  if (FILE* f = std::fopen(frames, "ab")) {
    std::fprintf(f, "frame %u\n", g_pixel);
    std::fclose(f);
  }
}

void Put(char* out, const std::string& text) {
  std::snprintf(out, RSI_TEXT_SIZE, "%s", text.c_str());
}

bool IsChannel(int channel) { return channel == 0 || channel == 1; }

int Initialise(const char* path) {
  Note(std::string("initialise ") + path);
  if (std::getenv("TALVO_TEST_RSI_REFUSE")) return 0;
  g_ownPath = path;
  return 1;
}
int Terminate() {
  Note("terminate");
  return 1;
}
int RefreshConfig() { return 0; }
int GetVersion(char* out) {
  Put(out, TEST_RSI_VERSION);
  return 1;
}
int GetDescription(char* out) {
  Put(out, "Counting test stream");
  return 1;
}
int No() { return 0; }
int Channel(int* channel, char* name) {
  if (g_channelCursor > 1) return 0;
  *channel = g_channelCursor;
  Put(name, "Channel " + std::to_string(g_channelCursor + 1));
  ++g_channelCursor;
  return 1;
}
int FirstChannel(int* channel, char* name) {
  g_channelCursor = 0;
  return Channel(channel, name);
}
int SetResolution(int channel, int width, int height) {
  if (!IsChannel(channel)) return 0;
  g_width[channel] = width;
  g_height[channel] = height;
  return 1;
}
int GetResolution(int channel, int* width, int* height) {
  if (!IsChannel(channel)) return 0;
  *width = g_width[channel];
  *height = g_height[channel];
  return 1;
}
int SetDepth(int bits) {
  g_depth = bits;
  return 1;
}
int GetDepth(int* bits) {
  *bits = g_depth;
  return 1;
}
// Its own file, then (with a files folder) its settings under a new name and a film.
int ConfigFile(char* file, char* copyName) {
  const char* folder = std::getenv("TALVO_TEST_RSI_FILES");
  const int at = g_configCursor++;
  if (at == 0) {
    Put(file, g_ownPath);
    Put(copyName, g_ownPath);
    return 1;
  }
  if (!folder || at > 2) return 0;
  Put(file, std::string(folder) + (at == 1 ? "/clip.cfg" : "/clip.avi"));
  Put(copyName, std::string(folder) + (at == 1 ? "/clip.nfg" : "/clip.avi"));
  return 1;
}
int FirstConfigFile(char* file, char* copyName) {
  g_configCursor = 0;
  return ConfigFile(file, copyName);
}
int FrameAvailable(int channel) { return IsChannel(channel) ? 1 : 0; }
// Channel 0 draws a new picture every tick; channel 1 never does.
int Advance(int channel) {
  if (channel != 0) return 0;
  ++g_pixel;
  g_pixel16 = static_cast<uint16_t>(g_pixel & 0x1F);
  return 1;
}
int GetFrame(int channel, D3DRMIMAGE* image) {
  if (channel != 0) return 0;
  // One pixel, at 16 bits when the host asked for 16, else at 32.
  g_image.width = g_image.height = 1;
  g_image.depth = g_depth == 16 ? 16 : 32;
  g_image.rgb = 1;
  g_image.bytes_per_line = 4;
  g_pixel16 = static_cast<uint16_t>(g_pixel & 0x1F);
  g_image.buffer1 = g_depth == 16 ? static_cast<void*>(&g_pixel16) : &g_pixel;
  *image = g_image;
  NoteFrame();
  return 1;
}
const char* const kCommands[] = {"Start", "Stop", "Rewind"};
int g_commandCursor = 0;
int Command(int channel, int* command, char* name) {
  if (g_commandCursor > 2) return 0;
  *command = g_commandCursor;
  Put(name, kCommands[g_commandCursor++]);
  return 1;
}
int FirstCommand(int channel, int* command, char* name) {
  g_commandCursor = 0;
  return Command(channel, command, name);
}
int DoCommand(int channel, int command) {
  if (!IsChannel(channel) || command < 0 || command > 2) return 0;
  Note("command " + std::to_string(channel) + " " + std::to_string(command));
  return 1;
}

}  // namespace

extern "C" RSI_EXPORT const RSIOperationTable* RSIGetOperationTable(void) {
  static const RSIOperationTable table = {
      TEST_RSI_COUNT, Initialise, Terminate, RefreshConfig, GetVersion, GetDescription, No, No,
      FirstChannel, Channel, SetResolution, GetResolution, SetDepth, GetDepth, FirstConfigFile,
      ConfigFile, FrameAvailable, Advance, GetFrame, No, No, FirstCommand, Command,
      TEST_RSI_COUNT >= 23 ? DoCommand : nullptr};
  return &table;
}
