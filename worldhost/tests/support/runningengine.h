// The engine as a host starts it, for the tests of the life cycle and of world files: a headless
// host of the given size (its screen that large), a catalogue, a display record naming the host's
// view, the render-driver list ("OpenGL" the real driver, "Mock" the recording one), the media
// folder's fail-safe texture and figures, and the driver and render size preset. Start() runs
// RAPInit; the end of the scope runs RAPTerminate.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "corekit/talvoinfo.h"
#include "worldhost/display.h"
#include "worldhost/headlesshost.h"

namespace whtest {

class RunningEngine {
 public:
  explicit RunningEngine(int width = 160, int height = 120, const char* driver = "OpenGL");
  ~RunningEngine();
  RunningEngine(const RunningEngine&) = delete;
  RunningEngine& operator=(const RunningEngine&) = delete;

  int Start();                         // RAPInit's answer
  int Load(const std::string& world);  // names the world in the display record, RAPLoadWorld
  CRHeadlessHost& Host() { return host_; }
  CTalvoInfo& Info() { return info_; }
  CRDisplay& Display() { return display_; }
  unsigned int InfoMessage();
  int InfoType();
  std::string Comment();
  // The notices the engine showed since it started: the comment line of each.
  std::vector<std::string> Notices();

  // Renders a frame; the colour (0x00RRGGBB) where the world point falls, 0xFFFFFFFF off the view.
  bool Render();
  uint32_t At(float x, float y, float z);

 private:
  CRHeadlessHost host_;
  CTalvoInfo info_;
  CRDisplay display_;
};

// The default world as the build makes it.
std::string DefaultWorld();
// The default world copied to a world file of the user's, "mine.rwq" in the folder, with the mode
// given: its path.
std::string UsersWorld(const std::filesystem::path& folder, mode_t mode = 0644);

// One tick of the desktop's timer: the world run, then, when it ran, its tasks.
void DesktopTick();

}  // namespace whtest
