// The sounds that the file browser plays, behind a seam that tests replace. The default plays
// through platform/media, one sound at a time, without waiting.
#pragma once

#include <string>
#include <vector>

namespace common {

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Starts the wave file, cutting off what plays; false when it cannot be played.
  virtual bool Play(const std::string& path) = 0;
  virtual bool IsPlaying() = 0;
  virtual void Stop() = 0;
};

SoundPlayer& CurrentSoundPlayer();

// Puts a replacement in place for its lifetime (they nest).
class ScopedSoundPlayer {
 public:
  explicit ScopedSoundPlayer(SoundPlayer& replacement);
  ~ScopedSoundPlayer();
  ScopedSoundPlayer(const ScopedSoundPlayer&) = delete;
  ScopedSoundPlayer& operator=(const ScopedSoundPlayer&) = delete;

 private:
  SoundPlayer* previous_;
};

// The entries of a sound list (".rsl"), at most limit: one wave file per line, cut at its first CR
// or LF, with the world-folder token expanded against the list. Empty lines, lines of blanks and
// tabs, lines beginning with '#' and lines over 260 characters are skipped. Empty when the list is
// not a regular file.
std::vector<std::string> ReadSoundList(const std::string& path, size_t limit);

}  // namespace common
