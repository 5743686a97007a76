// What the tests that run the desktop program on an X display of their own use to see and drive
// it as a user does: its windows by title, its open menus, keys and clicks through xdotool, and the
// report of its first frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dktest {

// The X id of the window with this title; 0 when there is none.
uint32_t WindowId(const std::string& title);
// The mapped windows of a title whose class is the desktop's ("talvo"): its open menus.
int OpenMenus();
// Runs xdotool with these arguments; whether it did what it was asked.
bool Xdotool(const std::vector<std::string>& args);

// A pipe the desktop reports its first frame to: the test's end, and the end the program writes
// to (without close-on-exec), which the caller closes once the program started; the program is
// told its number by TALVO_FIRST_FRAME_FD.
struct FirstFrameReport {
  FirstFrameReport();
  ~FirstFrameReport();
  FirstFrameReport(const FirstFrameReport&) = delete;
  FirstFrameReport& operator=(const FirstFrameReport&) = delete;
  void CloseChildsEnd();
  bool Shown() const;
  int ends[2] = {-1, -1};
  int child = -1;
};

}  // namespace dktest
