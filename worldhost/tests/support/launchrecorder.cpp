/*
 * Swaps the process launcher's start and open functions for ones that append to two shared lists
 * and report success. The lists are static because the replacements are plain functions with no
 * object to reach.
 */
#include "support/launchrecorder.h"

namespace whtest {

namespace {

using platform::sys::LaunchError;

LaunchError RecordStart(const std::string& program, const std::vector<std::string>& args, const std::string& folder) {
  LaunchRecorder::Started().push_back({program, args, folder});
  return LaunchError::None;
}

LaunchError RecordOpen(const std::string& target, bool address) {
  LaunchRecorder::Opened().push_back({target, address});
  return LaunchError::None;
}

}  // namespace

LaunchRecorder::LaunchRecorder(bool startForReal) {
  Started().clear();
  Opened().clear();
  starter_ = platform::sys::SetStarterForTests(startForReal ? nullptr : &RecordStart);
  opener_ = platform::sys::SetOpenerForTests(&RecordOpen);
}

LaunchRecorder::~LaunchRecorder() {
  // Putting back what was found, not a default, lets recorders nest if they end in reverse order,
  // though an inner one empties the shared lists.
  platform::sys::SetStarterForTests(starter_);
  platform::sys::SetOpenerForTests(opener_);
}

std::vector<StartedProgram>& LaunchRecorder::Started() {
  static std::vector<StartedProgram> started;
  return started;
}

std::vector<OpenedTarget>& LaunchRecorder::Opened() {
  static std::vector<OpenedTarget> opened;
  return opened;
}

}  // namespace whtest
