// Reading a film: the first video stream of an AVI file, decoded frame by frame in order and drawn
// into a caller's picture at any size, the way a texture wants it (32-bit BGRA, bottom-up rows
// without gaps, alpha 0xFF). Only AVI files on disk are read: nothing else is probed or opened.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace platform::media {

class AviReader {
 public:
  AviReader();
  ~AviReader();
  AviReader(const AviReader&) = delete;
  AviReader& operator=(const AviReader&) = delete;

  // Opens a stored path (either separator, any case) and its first video stream; false for a
  // missing or unreadable file, one that is no AVI, or one without a video stream it can decode.
  bool Open(std::string_view stored);
  void Close();
  bool IsOpen() const;

  // The film's frame size, first position and number of frames, as its headers give them.
  int Width() const;
  int Height() const;
  int64_t Start() const;
  int64_t Length() const;

  // Draws the frame at a position into `pixels` (width x height, both 1 to 16384), dropping or
  // repeating pixels to fit. Decoding goes forward from the frame drawn last; only an earlier
  // position goes back to the film's start. The same position again redraws the same frame.
  // False when no frame can be had there (past the end, a broken file).
  bool DrawFrame(int64_t position, uint8_t* pixels, int width, int height);

 private:
  struct State;
  std::unique_ptr<State> state;
};

}  // namespace platform::media
