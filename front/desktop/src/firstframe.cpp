#include "firstframe.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

void DKReportFirstFrame() {
  static bool reported = false;
  if (reported) return;
  reported = true;
  const char* fd = std::getenv("TALVO_FIRST_FRAME_FD");
  char* end = nullptr;
  const long descriptor = fd ? std::strtol(fd, &end, 10) : -1;
  if (!fd || end == fd || *end || descriptor < 0) return;
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  char line[64];
  const int length = std::snprintf(line, sizeof line, "first-frame %lld\n",
                                   static_cast<long long>(used.tv_sec) * 1000000000LL + used.tv_nsec);
  if (length <= 0) return;
  [[maybe_unused]] const ssize_t written = write(static_cast<int>(descriptor), line, static_cast<size_t>(length));
}
