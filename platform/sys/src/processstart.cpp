/*
 * Reads from /proc what tells one process from a later one with the same id: its start time, the
 * pid namespace and the boot. Failures come back as 0, nullopt or "".
 */
#include "platform/sys/processstart.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace platform::sys {

uint64_t ProcessStartTime(pid_t pid) {
  if (pid <= 0) return 0;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  // The command name (field 2) is in parentheses and may hold blanks: count from its end.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(line.substr(close + 1));
  std::string field;
  // The first word after the parenthesis is field 3, the state; field 22 is the start time in
  // clock ticks since boot.
  for (int i = 3; i <= 22 && rest >> field; ++i) {
    if (i == 22) return std::strtoull(field.c_str(), nullptr, 10);
  }
  return 0;
}

// A start of 0 means unknown and matches nothing.
bool ProcessRuns(pid_t pid, uint64_t start) { return start != 0 && ProcessStartTime(pid) == start; }

std::optional<FileIdentity> OwnPidNamespace() {
  struct stat st {};
  if (stat("/proc/self/ns/pid", &st) != 0) return std::nullopt;
  return IdentityOf(st);
}

std::string BootId() {
  std::ifstream file("/proc/sys/kernel/random/boot_id");
  std::string id;
  return std::getline(file, id) ? id : std::string();
}

}  // namespace platform::sys
