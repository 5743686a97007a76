// Any bytes as a channel file: reading never fails, and what it read is written and read back to
// the same table (but for text the file form cannot hold: a line end at the end of a text, or a
// line that grew past the longest one when the folder token was expanded).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "channelfile.h"

namespace {

bool Storable(const std::string& text) {
  return text.size() <= film::kLongestLine && (text.empty() || text.back() != '\r');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const film::ChannelEntries read = film::ParseChannelFile(text, "/worlds/here");
  const film::ChannelEntries again =
      film::ParseChannelFile(film::FormatChannelFile(read), "/worlds/here");
  for (int k = 0; k < film::kSlots; ++k) {
    const film::ChannelEntry& a = read[k];
    const film::ChannelEntry& b = again[k];
    if (a.id != -1 && a.id != k) std::abort();
    if (!Storable(a.path) || !Storable(a.name)) continue;
    if (a.id != b.id || a.path != b.path || a.name != b.name) std::abort();
  }
  film::ParseChannelFile(film::RelativeCopy(text), "/worlds/here");
  return 0;
}
