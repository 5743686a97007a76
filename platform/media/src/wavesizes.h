// The sizes a wave file's header declares, held to the bytes that were read. A file cut short, or
// one written as a stream whose sizes were never filled in, declares more than it holds; the
// decoder would set aside room for all it declares, so its chunks are cut to what is there.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::media {

// What the format and data chunks of a wave file say; a rate of 0 where there was none.
struct WaveLayout {
  bool isWave = false;       // the bytes are a RIFF wave file
  std::uint16_t format = 0;  // how the samples are coded (an extensible format's own code)
  std::uint32_t rate = 0;    // frames a second
  std::uint16_t channels = 0;
  std::uint16_t bits = 0;  // a sample's, as stored
  std::uint64_t dataBytes = 0;
};

// Cuts the RIFF chunk and any chunk that runs past the end of bytes to what bytes hold, and gives
// what the first format and data chunks (those that play) then say. Bytes that are no RIFF wave
// file are left as they are.
WaveLayout ClampWaveSizes(std::vector<char>& bytes);

}  // namespace platform::media
