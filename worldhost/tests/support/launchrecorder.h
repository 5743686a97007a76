// Programs started and documents opened by the engine, recorded through the launcher's test seams
// instead of done (platform/sys/process.h).
#pragma once

#include <string>
#include <vector>

#include "platform/sys/process.h"

namespace whtest {

struct StartedProgram {
  std::string program;
  std::vector<std::string> args;
  std::string folder;
};
struct OpenedTarget {
  std::string target;
  bool address;
};

// While it lives, starts and opens are recorded (starts are made for real when asked); the
// records begin empty.
class LaunchRecorder {
 public:
  explicit LaunchRecorder(bool startForReal = false);
  ~LaunchRecorder();
  LaunchRecorder(const LaunchRecorder&) = delete;
  LaunchRecorder& operator=(const LaunchRecorder&) = delete;

  static std::vector<StartedProgram>& Started();
  static std::vector<OpenedTarget>& Opened();

 private:
  platform::sys::Starter starter_;
  platform::sys::Opener opener_;
};

}  // namespace whtest
