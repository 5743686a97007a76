// Telling one process for good: process ids are reused, an id with its start time is not.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace platform::sys {

// The start time of process pid in clock ticks since boot (field 22 of /proc/<pid>/stat); 0 when
// no such process runs (or it cannot be seen).
uint64_t ProcessStartTime(pid_t pid);

// True while the process that had this id and start time still runs.
bool ProcessRuns(pid_t pid, uint64_t start);

}  // namespace platform::sys
