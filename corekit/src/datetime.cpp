#include "corekit/datetime.h"

#include <cstdio>
#include <ctime>

#include "platform/sys/clock.h"
#include "talvoversion.h"

int RUGetDateTime(tagRDATETIME* out) {
  std::tm t{};
  if (!platform::sys::LocalTime(t)) return 0;
  out->year = t.tm_year + 1900;
  out->month = t.tm_mon;
  out->day = t.tm_mday;
  out->weekday = t.tm_wday;
  out->hour = t.tm_hour;
  out->minute = t.tm_min;
  out->second = t.tm_sec;
  out->tick = -1;
  return 1;
}

int RUGetTimeStamp(char* out) {
  tzset();
  tagRDATETIME d{};
  if (!RUGetDateTime(&d)) return 0;
  std::snprintf(out, 128, "DATE:    %d/%02d/%02d\nTIME:    %02d:%02d:%02d\nBuild:   %d,%d,%d,%d\n",
                d.year, d.month + 1, d.day, d.hour, d.minute, d.second, TALVO_VERSION_MAJOR, TALVO_VERSION_MINOR,
                TALVO_VERSION_PATCH, TALVO_BUILD_NUMBER);
  return 1;
}

int RUGetSecondStamp(char* out) {
  tagRDATETIME d{};
  if (!RUGetDateTime(&d)) return 0;
  std::snprintf(out, 16, "%02d%02d%02d", d.hour, d.minute, d.second);
  return 1;
}
