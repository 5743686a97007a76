// The sizes a wave file's header declares, held to the bytes that were read. A file cut short, or
// one written as a stream whose sizes were never filled in, declares more than it holds; the
// decoder would set aside room for all it declares, so its chunks are cut to what is there.
#pragma once

#include <vector>

namespace platform::media {

// Cuts the RIFF chunk and any chunk that runs past the end of bytes to what bytes hold. Bytes that
// are no RIFF wave file are left as they are.
void ClampWaveSizes(std::vector<char>& bytes);

}  // namespace platform::media
