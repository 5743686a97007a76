#include "platform/sys/knownversion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdint>

namespace platform::sys {

namespace {

constexpr std::int64_t kNanos = 1000000000;
constexpr std::int64_t kDecimal = 10;
// The widest step a file system keeps times in (FAT's), for times of whole seconds.
constexpr std::int64_t kWidestStep = 2 * kNanos;
// How long before the clock a file of the program's own is dated to seal it: a step wider than
// those of every file system that keeps times finer than a millisecond.
constexpr std::int64_t kSealedBefore = 1000000;
// The longest a version is waited for to be sealed: a few of the kernel's clock ticks. A file
// system of coarser steps (FAT's two seconds) is not waited for.
constexpr std::int64_t kMostSettle = 20000000;

// The kernel's clock as it dates writes: the time of its last tick.
std::int64_t ClockNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now.tv_sec * kNanos + now.tv_nsec;
}

// The step of the file system's times, as a time it gave shows it at most: the largest power of
// ten that divides its nanoseconds, or, for whole seconds, the widest step.
std::int64_t StepOf(std::int64_t time) {
  std::int64_t nanos = time % kNanos;
  if (nanos < 0) nanos += kNanos;
  if (nanos == 0) return kWidestStep;
  std::int64_t step = 1;
  while (nanos % (step * kDecimal) == 0) step *= kDecimal;
  return step;
}

// The first time of the clock at which every write into the file of that version moves it: a
// whole step past both the time it was last written and the time it was last changed.
std::int64_t SealedFrom(const FileVersion& version) {
  return std::max(version.written + StepOf(version.written), version.changed + StepOf(version.changed));
}

}  // namespace

bool KnownVersionOfOpenFile(int fd, KnownVersion* known, struct stat* st) {
  // The clock first: every write after the look is dated at least as late.
  const std::int64_t clock = ClockNow();
  struct stat seen {};
  if (!known || fstat(fd, &seen) != 0) return false;
  if (st) *st = seen;
  known->version = VersionOf(seen);
  known->sealed = clock >= SealedFrom(known->version);
  return true;
}

bool SettledVersionOfOpenFile(int fd, KnownVersion* known) {
  if (!KnownVersionOfOpenFile(fd, known)) return false;
  const std::int64_t start = ClockNow();
  while (!known->sealed) {
    const std::int64_t from = SealedFrom(known->version), now = ClockNow();
    if (from - start > kMostSettle || now - start > kMostSettle) return true;  // known as it stands, unsealed
    if (now < from) {
      const timespec pause{0, static_cast<long>(std::min(from - now, kMostSettle))};
      nanosleep(&pause, nullptr);
    }
    if (!KnownVersionOfOpenFile(fd, known)) return false;
  }
  return true;
}

bool SealOwnFile(int fd, KnownVersion* known) {
  if (!KnownVersionOfOpenFile(fd, known)) return false;
  if (known->sealed) return true;
  const std::int64_t before = ClockNow() - kSealedBefore;
  const timespec times[2] = {{0, UTIME_OMIT}, {before / kNanos, before % kNanos}};
  // Where the time cannot be set, the file is known as it stands, unsealed. Setting it changed the
  // file, which is sealed once the clock passed that change too.
  return futimens(fd, times) != 0 || SettledVersionOfOpenFile(fd, known);
}

bool UnwrittenSince(const FileVersion& now, const FileVersion& known) {
  return now.device == known.device && now.inode == known.inode && now.size == known.size &&
         now.written == known.written && now.changed == known.changed;
}

}  // namespace platform::sys
