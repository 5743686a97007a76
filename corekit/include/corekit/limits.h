// Sizes of the caller-owned text buffers that cross the libraries' boundaries.
#pragma once

enum {
  RU_MAX_PATH = 260,       // characters of a path, name or most texts (buffer: RU_MAX_PATH + 1)
  RU_MAX_ICONINDEX = 16,   // characters of an icon index text (buffer: 17)
  RU_NO_ERROR = 5          // the error id that means "no error" (corekit::kNoError)
};
