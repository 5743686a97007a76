// The film of one channel slot: opened on the first frame request, stepped once per animation
// tick by its playback command, drawn into a square picture whose side is a power of two (or the
// size the host asked for) that the host shows as a texture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "corekit/d3dtypes.h"
#include "platform/media/avireader.h"

namespace film {

enum Command { kNoCommand = -1, kStart = 0, kStop = 1, kRewind = 2 };

constexpr int kDepth = 32;       // the only depth frames come in
constexpr int kSmallestSide = 16;
constexpr int kLargestSide = 2048;

// The side of the picture for a film: the smallest power of two from 16 to 2048 that holds its
// larger side (2048 for anything larger).
int PictureSide(int width, int height);

class FilmStream {
 public:
  // Opens the film and draws its first frame; false (and closed) when any of it fails.
  bool Open(const std::string& path);
  // Closes the film; the picture stays, for a host that still shows it.
  void Close();
  // Back to a slot's first state: closed, no size, no command. The picture stays.
  void Reset();
  bool IsOpen() const { return open; }

  // Steps by the command and draws; whether a frame was drawn.
  bool Advance();
  void Fill(D3DRMIMAGE* image);

  int width = 0, height = 0;  // the size asked for, or chosen at opening; 0 = not chosen yet
  int command = kNoCommand;

 private:
  platform::media::AviReader reader;
  bool open = false;
  int64_t current = -1, start = -1, end = -1;
  int pictureWidth = 0, pictureHeight = 0;  // the size delivered since opening
  std::vector<uint8_t> picture;
};

}  // namespace film
