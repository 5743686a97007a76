// A window or viewport rectangle in pixels, as the drivers and dialogs pass it around.
#pragma once

#include <cstdint>

struct RECT {
  int32_t left, top, right, bottom;
};
