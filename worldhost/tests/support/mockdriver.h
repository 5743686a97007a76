// A render driver for the engine's tests. It is a real driver-shaped shared object
// (bin/whmockdriver.dll) that the driver loader binds like any other; every operation appends one
// line to a journal kept in memory, and the tests read that journal back. Frames are numbered
// from 1000 and mesh builders from 2000, as the OpenGL driver numbers them.
#pragma once

#include <string>
#include <vector>

// The state the driver keeps; the test side reaches it through WHMockDriverState.
struct WHMockDriver {
  std::vector<std::string> calls;  // "17 1000 1 2 3": the ordinal, then the arguments
  std::vector<std::string> textures;  // the source of each texture load, in order
  std::vector<int> frames;         // frames alive
  int nextFrame = 1000;
  int nextMesh = 2000;
  int failOrdinal = 0;             // that operation answers 0 (and records its call)
  int failAfter = 0;               // after this many calls of it that still succeed
  int renderResult = 1;            // what a render pass or a repaint answers (480 and 482 while it films)
  int recordingResult = 1;         // what starting a film answers (480: it ended as it started)
  std::vector<int> pickFrames;     // what picking at any point finds, nearest first
  size_t pickNext = 0;
  void (*onCall)(int ordinal) = nullptr;  // runs before each operation: a test's moment mid-load
};

#define WH_MOCK_DRIVER_FILE "whmockdriver.dll"
#define WH_MOCK_DRIVER_STATE "WHMockDriverState"
typedef WHMockDriver* (*WHMockDriverStateProc)();

class CViewkit;

namespace whtest {

// Loads the mock driver through the driver loader, opens its scene and makes it the engine's
// driver; the destructor lets it go again.
// The state of the mock driver that a running engine loaded (RunningEngine with "Mock").
WHMockDriver& LoadedMockDriver();

class MockDriverSession {
 public:
  MockDriverSession();
  ~MockDriverSession();
  MockDriverSession(const MockDriverSession&) = delete;
  MockDriverSession& operator=(const MockDriverSession&) = delete;

  bool Loaded() const { return state_ != nullptr; }
  WHMockDriver& State() { return *state_; }
  int RootFrame() const { return root_; }
  // The journal's lines that begin with the ordinal, with the ordinal cut off.
  std::vector<std::string> CallsOf(int ordinal) const;
  void Clear() { state_->calls.clear(); }

 private:
  CViewkit* loader_ = nullptr;
  WHMockDriver* state_ = nullptr;
  int root_ = -1;
};

}  // namespace whtest
