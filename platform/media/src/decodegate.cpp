#include "decodegate.h"

#include <algorithm>

namespace platform::media {
namespace {

// More than the sounds a world names; a world naming more is read again for the older ones.
constexpr std::size_t kMostRefusals = 512;

}  // namespace

void DecodeGate::Refuse(const platform::sys::FileVersion& version) {
  if (!refused_.insert(version).second) return;
  refusedOrder_.push_back(version);
  if (refusedOrder_.size() <= kMostRefusals) return;
  refused_.erase(refusedOrder_.front());
  refusedOrder_.pop_front();
}

bool DecodeGate::MayStart(double now) {
  if (grownAt_ >= 0 && now > grownAt_)
    budget_ = std::min(kMostDecodeSecondsAtOnce, budget_ + (now - grownAt_) * kDecodeSecondsPerSecond);
  grownAt_ = std::max(grownAt_, now);
  return budget_ > 0;
}

}  // namespace platform::media
