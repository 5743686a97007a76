// CRSound: the world's sounds, one at a time and chosen by priority, with background sounds from a
// list file mixed in at random. The engine requests sounds as things happen and calls the play step
// once per tick; sounds play while the program goes on.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "corekit/limits.h"

class CRSound {
 public:
  CRSound() {}
  ~CRSound();

  int SOInitialise();
  int SOEnableSound(int on);
  int SOIsSoundEnabled() const;
  // Reads the background list: one wave file per line; empty lines, lines of blanks and lines
  // beginning with '#' are skipped, as are files that cannot be read. ?TALVORWQDIR? stands for the
  // list's own folder. A background sound is tried on one play step in divisor on average.
  // 0 for an empty path or a list that cannot be opened (the list is then empty).
  int SOLoadBackgroundList(const char* path, int divisor);
  // Offers a sound for the next play step. A higher priority takes the current slot (the sound it
  // replaces is dropped); a lower one waits in the queued slot if it outranks what waits there.
  int SORequestSound(const char* path, int priority);
  // Forgets both slots and stops the sound that is playing.
  int SOClearSound();
  // Plays the current sound and moves the queued one up. Sounds above priority 100 cut off what is
  // playing; the others are lost while a sound plays. 0 when there was nothing to play or it could
  // not be played (among them a sound past the world's budget of decoding, which is skipped); 1
  // when it was played, or consumed while sound is off.
  int SOPlaySound();

 private:
  void ClearList();

  char listFile[RU_MAX_PATH + 4] = {};
  int backgroundCount = 0;
  int chanceDivisor = 10;
  std::vector<std::string> background;  // in file order
  int cursor = -1;                      // the entry last picked
  int enabled = 0;
  char current[RU_MAX_PATH + 1] = {};
  char queued[RU_MAX_PATH + 3] = {};
  int currentPriority = -1;
  int queuedPriority = -1;
  std::minstd_rand random;
};
