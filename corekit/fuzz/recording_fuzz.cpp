// Feeds arbitrary bytes to the recorder as a recording to play, handed over by an opener as a
// program's would, asking whether it is at its end between the commands as the world engine does.
#include <cstdint>
#include <memory>
#include <vector>

#include "corekit/recordedinput.h"

namespace {

RUPlayedBytes g_bytes;

// Runs of up to INT_MAX repeats play for as long: the commands fetched are bounded instead.
constexpr int kMostFetched = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_bytes = std::make_shared<const std::vector<char>>(data, data + size);
  RUSetPlaybackOpener([](const char*, int* vouched) {
    *vouched = 1;
    return g_bytes;
  });
  CRInputRecord recorder;
  recorder.IRInitialise();
  recorder.IRSetFileName("fuzzed.rkp", 1);
  int command = 0, flags = 0;
  float magnitude = 0.0f;
  char text[RU_MAX_PATH + 1];
  for (int i = 0; i < kMostFetched && !recorder.IRIsAtEnd(); ++i)
    if (!recorder.IRGetCommand(&command, &flags, &magnitude, text)) break;
  recorder.IRTerminate();
  g_bytes.reset();
  return 0;
}
