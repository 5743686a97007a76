// A session of the engine on a world, in a process of its own, as a user's session is a process's
// life: it loads the world, then does File > Save as often as asked, the world changed first where
// asked. The user's settings (what they recorded of the files a save wrote beside a world: its copy
// "<world>~", its picture) stay from the sessions before, as they do for a user, unless they are
// lost: the engines of a session's process neither empty them at their start nor at their end.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace whtest {

class SessionProcess {
 public:
  struct Saved {
    int result = 0;
    std::vector<std::string> notices;  // shown by that save, in full
  };

  explicit SessionProcess(const std::filesystem::path& world, bool settingsKept = true);
  ~SessionProcess();
  SessionProcess(const SessionProcess&) = delete;
  SessionProcess& operator=(const SessionProcess&) = delete;

  bool Loaded() const { return loaded_; }
  // File > Save; changed: the world's first item renamed first, so that no two saves write the
  // same bytes.
  Saved Save(bool changed = false);

 private:
  std::string Line();

  pid_t child_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
  bool loaded_ = false;
};

// Whether this process runs one thread: a process that rendered already keeps the renderer's
// threads, which a child made by fork lacks and waits for at its first frame. ctest runs each test
// in a process of its own.
bool SingleThreaded();

}  // namespace whtest
