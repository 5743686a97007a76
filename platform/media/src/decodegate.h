// What the sound output reads and decodes for a world. A file it refused (not a sound it can
// play, or one past its bounds) is not read again while it stays the same version; and the
// processor time that reading and decoding take is held to a budget, so that a world playing
// sounds that cannot all be kept, or new ones on every tick, spends on them a share of each
// second and no more. A sound past the budget is skipped, as a sound is while the device is busy:
// played later it would no longer go with what it was played for.
#pragma once

#include <cstddef>
#include <deque>
#include <set>

#include "platform/sys/readfile.h"

namespace platform::media {

// The processor time a world's sounds may take to read and decode, each second, and at most at
// once after a quiet while (the first sounds of a world among them).
inline constexpr double kDecodeSecondsPerSecond = 0.25;
inline constexpr double kMostDecodeSecondsAtOnce = 0.25;

class DecodeGate {
 public:
  bool Refused(const platform::sys::FileVersion& version) const { return refused_.contains(version); }
  // Remembers the version as refused; the oldest refusals are forgotten past a few hundred.
  void Refuse(const platform::sys::FileVersion& version);
  // Whether a world's sound may start reading and decoding at `now` (seconds of a steady clock):
  // while the budget is not spent. The budget grows back with time, up to its most.
  bool MayStart(double now);
  // The processor time that reading and decoding one sound took, spent from the budget (which
  // may go below nothing: no sound starts then until it has grown back).
  void Spend(double seconds) { budget_ -= seconds; }

 private:
  std::set<platform::sys::FileVersion> refused_;
  std::deque<platform::sys::FileVersion> refusedOrder_;  // the oldest first
  double budget_ = kMostDecodeSecondsAtOnce;
  double grownAt_ = -1;  // when the budget last grew; none yet
};

}  // namespace platform::media
