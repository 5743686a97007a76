// Sizes of the caller-owned text buffers that cross the libraries' boundaries.
#pragma once

#include "corekit/errorids.h"

enum {
  RU_MAX_PATH = 260,       // characters of a path, name or most texts (buffer: RU_MAX_PATH + 1)
  RU_MAX_ICONINDEX = 16,   // characters of an icon index text (buffer: 17)
  RU_NO_ERROR = corekit::kNoError  // the error id that means "no error" (5)
};
