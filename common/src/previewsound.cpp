#include "common/previewsound.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "corekit/contentbounds.h"
#include "corekit/limits.h"
#include "corekit/pathtokens.h"
#include "corekit/texthelp.h"
#include "platform/media/soundout.h"
#include "common/regularfile.h"

namespace common {

namespace {

class MediaPlayer final : public SoundPlayer {
 public:
  bool Play(const std::string& path) override {
    return platform::media::PlaySoundFile(path, false, corekit::kMostSoundFileBytes);
  }
  bool IsPlaying() override { return !platform::media::PlayingSound().empty(); }
  void Stop() override { platform::media::StopSound(); }
};

SoundPlayer*& Current() {
  static MediaPlayer media;
  static SoundPlayer* current = &media;
  return current;
}

bool OnlyBlanks(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

SoundPlayer& CurrentSoundPlayer() { return *Current(); }

ScopedSoundPlayer::ScopedSoundPlayer(SoundPlayer& replacement) : previous_(Current()) {
  Current() = &replacement;
}
ScopedSoundPlayer::~ScopedSoundPlayer() { Current() = previous_; }

std::vector<std::string> ReadSoundList(const std::string& path, size_t limit) {
  std::vector<std::string> entries;
  std::unique_ptr<FILE, FileCloser> file(OpenRegularFile(path.c_str()));
  if (!file) return entries;
  char* raw = nullptr;
  size_t capacity = 0;
  while (entries.size() < limit && getline(&raw, &capacity, file.get()) >= 0) {
    std::string line(raw, std::strcspn(raw, "\r\n"));
    // A line too long for an entry is skipped whole, never split into two.
    if (line.empty() || line.size() > RU_MAX_PATH || line[0] == '#' || OnlyBlanks(line)) continue;
    char entry[RU_MAX_PATH + 1];
    RUSafeStrncpy(entry, line.c_str(), RU_MAX_PATH);
    RUDeRelativiseFileName(path.c_str(), entry);
    entries.emplace_back(entry);
  }
  std::free(raw);
  return entries;
}

}  // namespace common
