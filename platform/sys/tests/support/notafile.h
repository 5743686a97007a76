// For the tests of readers that content points at: names that stand for no regular file (a device,
// a pipe, a folder, a link to a device), and a check that a reader turns each away promptly. The
// check runs in a child with a bound on its time and memory, so that a reader which blocks in open
// or reads a device for ever fails its test instead of holding the run up or filling the memory.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace systest {

struct NotAFile {
  std::string what;
  std::string path;
};

// In folder, under the ending a reader looks for (".rvc"): a link to /dev/zero, a pipe and a
// folder; and /dev/zero itself, whose name has no ending.
inline std::vector<NotAFile> MakeNotFiles(const std::filesystem::path& folder, const std::string& ending) {
  namespace fs = std::filesystem;
  fs::create_directories(folder / ("folder" + ending));
  const fs::path link = folder / ("zero" + ending), pipe = folder / ("pipe" + ending);
  fs::remove(link);
  fs::remove(pipe);
  fs::create_symlink("/dev/zero", link);
  EXPECT_EQ(mkfifo(pipe.c_str(), 0600), 0) << pipe;
  return {{"a device", "/dev/zero"},
          {"a link to a device", link.string()},
          {"a pipe", pipe.string()},
          {"a folder", (folder / ("folder" + ending)).string()}};
}

// In folder, under the ending a reader looks for: a link to a regular file that says it is empty
// and never ends (one of /proc), so that only a bound on the bytes read ends its reader.
inline NotAFile MakeEndlessFile(const std::filesystem::path& folder, const std::string& ending) {
  const std::filesystem::path link = folder / ("endless" + ending);
  std::filesystem::remove(link);
  std::filesystem::create_symlink("/proc/self/pagemap", link);
  return {"a file that never ends", link.string()};
}

// Caps this process's address space at what it takes now and extra bytes more: for a child that
// checks a reader refuses a file there is no memory for.
inline void CapMemoryAtUsePlus(rlim_t extra) {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  const rlim_t cap = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + extra;
  const rlimit memory{cap, cap};
  setrlimit(RLIMIT_AS, &memory);
}

// Runs check in a forked child whose address space is bounded, and expects it to return true: for
// a check of the memory that work takes, bounded by the work it does, never by the time it takes.
// A check that needs a view or a rendering context opens it inside, so that it is the child's own.
inline void ExpectInChildWithinMemory(const NotAFile& name, const std::function<bool()>& check) {
  const auto bounded = [&] {
    constexpr rlim_t kMemory = rlim_t{6} << 30;  // far beyond a test, far below the machine
    const rlimit memory{kMemory, kMemory};
    setrlimit(RLIMIT_AS, &memory);
    return check();
  };
  EXPECT_EXIT(_exit(bounded() ? 0 : 1), testing::ExitedWithCode(0), "") << name.what << ": " << name.path;
}

// As ExpectInChildWithinMemory, with a bound on the child's time as well, for a reader that could
// block in open or read a device for ever.
inline void ExpectTurnedAwayPromptly(const NotAFile& name, const std::function<bool()>& turnsAway) {
  ExpectInChildWithinMemory(name, [&] {
    constexpr unsigned kSeconds = 60;  // far beyond a refusal, which takes no time
    alarm(kSeconds);
    return turnsAway();
  });
}

}  // namespace systest
