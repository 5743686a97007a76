// The local date record and the two time stamps that logs and file names use.
#pragma once

#include <cstdint>

struct tagRDATETIME {
  int32_t year;     // four digits
  int32_t month;    // 0 to 11
  int32_t spare;    // left untouched by the clock
  int32_t day;      // 1 to 31
  int32_t weekday;  // 0 to 6, 0 = Sunday
  int32_t hour;
  int32_t minute;
  int32_t second;
  int32_t tick;     // -1 when filled from the clock
};

int RUGetDateTime(tagRDATETIME* out);
// "DATE:    y/mm/dd\nTIME:    hh:mm:ss\nBuild:   1,0,5,480\n": the product's version and build
// (talvoversion.h).
int RUGetTimeStamp(char* out);
int RUGetSecondStamp(char* out);  // "hhmmss"
