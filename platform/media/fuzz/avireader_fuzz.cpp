// Any bytes as an AVI file: opening and drawing the first frames, a frame again and an earlier one
// never fails but by answering false, and never writes outside the picture.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "platform/media/avireader.h"
#include "scratchfolder.h"

namespace {

// One scratch file for the run, in a folder removed at its end.
const std::string& ScratchFile() {
  static const std::string path = [] {
    av_log_set_level(AV_LOG_QUIET);
    return (systest::ProcessScratchFolder("avireader-fuzz") / "film.avi").string();
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = ScratchFile();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  platform::media::AviReader reader;
  if (!reader.Open(path)) return 0;
  constexpr int kSide = 16;
  std::vector<uint8_t> picture(kSide * kSide * 4);
  for (int64_t position : {0, 1, 1, 3, 0}) reader.DrawFrame(position, picture.data(), kSide, kSide);
  return 0;
}
