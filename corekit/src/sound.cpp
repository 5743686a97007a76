/*
 * Decides which sound plays next, from requests and from a random background list. Two slots,
 * current and queued, each carry a path and a priority, with -1 for an empty slot. SORequestSound
 * fills them by priority, and each SOPlaySound call may add a background pick, plays current and
 * moves queued up into its place. SOInitialise leaves sound off until SOEnableSound(1).
 */
#include "corekit/sound.h"

#include <cstdio>
#include <ctime>

#include "corekit/contentbounds.h"
#include "corekit/linereader.h"
#include "corekit/pathtokens.h"
#include "corekit/texthelp.h"
#include "platform/media/soundout.h"
#include "platform/sys/readfile.h"
#include "textcopy.h"

using corekit::CopyBounded;

namespace {

constexpr corekit::LinePolicy kLines{259, corekit::LongLine::Split};  // a longer line comes in pieces
constexpr int kInterruptAbove = 100;

}  // namespace

CRSound::~CRSound() {
  SOClearSound();
  ClearList();
}

void CRSound::ClearList() {
  background.clear();
  backgroundCount = 0;
  cursor = -1;
}

int CRSound::SOInitialise() {
  listFile[0] = '\0';
  ClearList();
  chanceDivisor = 10;
  enabled = 0;
  current[0] = queued[0] = '\0';
  currentPriority = queuedPriority = -1;
  random.seed(static_cast<unsigned>(std::time(nullptr)));
  return 1;
}

int CRSound::SOEnableSound(int on) {
  enabled = on;
  return 1;
}

int CRSound::SOIsSoundEnabled() const { return enabled; }

int CRSound::SOLoadBackgroundList(const char* path, int divisor) {
  // Clearing comes first, so a load that fails at any later point leaves no background sounds from
  // the previous list.
  ClearList();
  if (!path || !*path) return 0;
  CopyBounded(listFile, path, sizeof listFile - 1);
  chanceDivisor = divisor;
  FILE* f = platform::sys::OpenRegularFile(listFile, corekit::kMostListFileBytes);
  if (!f) return 0;
  char folder[RU_MAX_PATH + 1] = {};
  RUGetTokenFolder(folder, listFile);
  std::string line;
  while (corekit::ReadTextLine(f, line, kLines)) {
    if (line.empty() || line[0] == '#' || RUIsAllSpaces(line.c_str())) continue;
    char file[RU_MAX_PATH + 1];
    CopyBounded(file, line.c_str(), RU_MAX_PATH);
    // The token stands for the list's own folder here, so entries can name files relative to the
    // list.
    RUSubstitute4Variable(file, RU_TOKEN_WORLDDIR, folder);
    if (!RUIsFileReadable(file)) continue;
    background.emplace_back(file);
    ++backgroundCount;
  }
  // A list that could not be read to its end (one past the bound) is refused, not taken in part.
  const bool readWhole = !std::ferror(f);
  std::fclose(f);
  if (!readWhole) {
    ClearList();
    return 0;
  }
  cursor = background.empty() ? -1 : 0;
  return 1;
}

int CRSound::SORequestSound(const char* path, int priority) {
  if (!path) return 1;
  // With current at 5, a request at 8 overwrites it, and the old sound is dropped, not queued.
  // Another request at 5 is ignored, and one at 3 goes to queued if that is empty or holds less
  // than 3.
  if (!current[0] || currentPriority < priority) {
    CopyBounded(current, path, RU_MAX_PATH);
    currentPriority = priority;
  } else if (currentPriority != priority && (!queued[0] || queuedPriority < priority)) {
    CopyBounded(queued, path, RU_MAX_PATH);
    queuedPriority = priority;
  }
  return 1;
}

int CRSound::SOClearSound() {
  current[0] = queued[0] = '\0';
  currentPriority = queuedPriority = -1;
  platform::media::StopSound();
  return 1;
}

int CRSound::SOPlaySound() {
  // A divisor below 1 counts as 1: every step tries a background sound.
  const unsigned divisor = chanceDivisor > 1 ? static_cast<unsigned>(chanceDivisor) : 1;
  // A divisor of 10 tries a background sound in about one step out of ten. The pick is dropped
  // when both slots are taken, and priority 0 lets any positive request displace it.
  if (!background.empty() && random() % divisor == 0) {
    int pick = static_cast<int>(random() % background.size());
    const char* path = background[pick].c_str();
    if (!current[0]) {
      cursor = pick;
      CopyBounded(current, path, RU_MAX_PATH);
      currentPriority = 0;
    } else if (!queued[0]) {
      cursor = pick;
      CopyBounded(queued, path, RU_MAX_PATH);
      queuedPriority = 0;
    }
  }
  if (!current[0]) return 0;
  int outcome = 1;
  // With sound off the slots still move up and the call returns 1, so old requests do not wait for
  // sound to be enabled.
  if (enabled == 1)
    outcome = platform::media::PlaySoundFile(current, currentPriority <= kInterruptAbove, corekit::kMostSoundFileBytes,
                                              platform::media::SoundFor::World) ? 1 : 0;
  CopyBounded(current, queued, RU_MAX_PATH);
  currentPriority = queuedPriority;
  queued[0] = '\0';
  queuedPriority = -1;
  return outcome;
}
