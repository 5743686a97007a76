// The delay slider of the settings programs (the desktop's main timer, the screen saver's step):
// positions 1 to 100, slow on the left. Positions 10 to 100 are 450 ms down to 0 in steps of 5 ms,
// positions 1 to 9 are 9 s down to 1 s.
#pragma once

namespace common {

inline constexpr int kDelaySliderLeft = 1;
inline constexpr int kDelaySliderRight = 100;
inline constexpr int kDelaySliderTick = 10;

// The position of a delay in milliseconds. A delay between two steps shows at the position of the
// faster one; one slower than 9 s at the left end.
int DelayPosition(int milliseconds);
// The delay of a position.
int PositionDelay(int position);

}  // namespace common
