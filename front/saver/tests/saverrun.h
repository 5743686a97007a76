// The saver program as the daemon starts it, for the tests on an X server of their own: a scratch
// folder with the settings files, the saver's world and settings; the program started with an
// argument vector and its frames counted through a pipe; windows made by the test and their
// pixels read back.
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "patience.h"

namespace savertest {

using systest::kPatience;

// The test process's scratch folder and settings (made once); every program it starts shares them.
const std::filesystem::path& Scratch();
// The default world copied into a folder of the scratch, with the saver's settings beside it; the
// per-user "UseWorld" of saverName names it. change edits the settings before they are written.
std::string SaverWorld(const std::string& saverName, const std::string& preview,
                       const std::vector<std::pair<std::string, std::string>>& fields = {});

class SaverProcess {
 public:
  // Starts bin/Nimbrel (or program) with args; extra variables join the environment. With said,
  // what it writes on stderr goes to that file.
  SaverProcess(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
               const std::string& program = "", const std::string& said = "");
  ~SaverProcess();  // kills a process that still runs
  SaverProcess(const SaverProcess&) = delete;
  SaverProcess& operator=(const SaverProcess&) = delete;

  bool Started() const { return pid > 0; }
  // Waits until count more frames were shown; false when the program ended or the bound passed.
  bool WaitFrames(int count, std::chrono::milliseconds bound = kPatience);
  // Waits for the end: the exit code, -1 when killed by a signal or the bound passed.
  int WaitExit(std::chrono::milliseconds bound = kPatience);
  void Signal(int signal) const;

 private:
  pid_t pid = -1;
  int pidFd = -1;
  int frames = -1;  // the reading end of the frame pipe
  bool ended = false;
  int code = -1;
};

// A connection of the test's own and windows on it.
class TestDisplay {
 public:
  TestDisplay();
  ~TestDisplay();
  bool Open() const { return connection != nullptr; }
  xcb_screen_t* Screen() const { return screen; }
  uint32_t MakeWindow(int width, int height);  // mapped, black
  void Resize(uint32_t window, int width, int height);
  void Destroy(uint32_t window);
  // The colour (0x00RRGGBB) at a point of the window.
  uint32_t Pixel(uint32_t window, int x, int y);
  void WarpPointer(int x, int y);
  // The window a window is transient for (WM_TRANSIENT_FOR); 0 when none.
  uint32_t TransientFor(uint32_t window);
  // A top-level window by its title (of any text type); 0 when there is none.
  uint32_t FindWindow(const std::string& title);
  // A key press of the Escape key sent to a window.
  void SendEscape(uint32_t window);
  // A press of the key that types keysym (Return is 0xff0d), sent to the window.
  void SendKey(uint32_t window, uint32_t keysym);
  // The top-level window of that title once it is mapped; 0 when none came within the bound.
  uint32_t WaitForWindow(const std::string& title, std::chrono::milliseconds bound = kPatience);
  void Geometry(uint32_t window, int* width, int* height);
  // The root window's size as the server has it now.
  void ScreenSize(int* width, int* height);
  void Sync();

 private:
  xcb_connection_t* connection = nullptr;
  xcb_screen_t* screen = nullptr;
};

std::string Hex(uint32_t id);

}  // namespace savertest
