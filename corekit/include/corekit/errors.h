// Error ids: one numbering across the libraries, doubling as message numbers; 5 is no error.
// The core library keeps one process-wide last error and one comment (the file in hand).
#pragma once

#include <cstdint>

int RUSetError(int id);
int RUGetError(int* id);          // 0 while the last error is 5
int RUSetComment(const char* text);
int RUGetComment(char* out);      // 0 when the comment is empty

// Message id of a DirectDraw, Direct3D or Retained Mode result code: 800 success, 801-929, 930.
int RUdxrval2rwinfo(int32_t result);
// 800 for a zero flag, 15 otherwise.
int RUwinerr2rwinfo(int flag);
