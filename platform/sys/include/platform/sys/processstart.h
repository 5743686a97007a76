// Telling one process for good: process ids are reused, an id with its start time is not. An id
// names a process of one pid namespace only: a program in a sandbox of its own (unshare -p) has
// other ids there than outside, so an id is judged only in the namespace it was taken in.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/sys/readfile.h"

namespace platform::sys {

// The start time of process pid in clock ticks since boot (field 22 of /proc/<pid>/stat); 0 when
// no such process runs (or it cannot be seen).
uint64_t ProcessStartTime(pid_t pid);

// True while the process that had this id and start time still runs.
bool ProcessRuns(pid_t pid, uint64_t start);

// The pid namespace this process is in, the ids above being of it: the device and inode of
// /proc/self/ns/pid. Nothing where that cannot be read.
std::optional<FileIdentity> OwnPidNamespace();

// What tells this boot of the system from every other (/proc/sys/kernel/random/boot_id): no process
// of an earlier boot runs. "" where it cannot be read.
std::string BootId();

}  // namespace platform::sys
