/*
 * Converts a delay in milliseconds to a slider position and back: positions from 10 up move in
 * steps of 5 ms, those below in whole seconds.
 */
#include "common/delayslider.h"

#include <algorithm>

namespace common {

namespace {
constexpr int kSecond = 1000;
constexpr int kFastestStep = 10;  // the position of 450 ms, the slowest delay below a second
}  // namespace

int DelayPosition(int milliseconds) {
  const int position = milliseconds < kSecond ? std::max(kDelaySliderRight - milliseconds / 5, kFastestStep)
                                              : kDelaySliderRight - (milliseconds / kSecond + 90);
  return std::clamp(position, kDelaySliderLeft, kDelaySliderRight);
}

int PositionDelay(int position) {
  position = std::clamp(position, kDelaySliderLeft, kDelaySliderRight);
  // Position 10 gives 450 ms, and position 9 gives 1000 ms.
  return position >= kFastestStep ? 500 - 5 * position : 10000 - kSecond * position;
}

}  // namespace common
