// What the tests that run the desktop program on an X display of their own use to see and drive
// it as a user does: its windows by title, its open menus and choices made in them, keys and clicks
// through xdotool, and the report of its first frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dktest {

// The X id of the window with this title; 0 when there is none.
uint32_t WindowId(const std::string& title);
// The desktop's menus the screen shows: its popup windows (of class "talvo", above the window
// manager) that are mapped. Its title tip is no menu, nor a window made once and hidden since.
int OpenMenus();
// The desktop's title tips the screen shows (as its menus, but of the type of a tooltip).
int TitleTipsShown();
// Whether a title tip of the desktop stands below that point of the window, as it shows where the
// pointer rests there. The desktop shows it from the second of its steps that found the pointer
// there on: by then its world has run since what the desktop was given before the pointer came.
bool TitleTipShownBelow(uint32_t window, int x, int y);
// Runs xdotool with these arguments; whether it did what it was asked.
bool Xdotool(const std::vector<std::string>& args);

// How a test waits for what the screen shows: until ready() holds; false when the program it drives
// ended or the test's patience ran out first.
using Waiter = std::function<bool(const std::function<bool()>& ready)>;

// Once menus of the desktop stand and have the keyboard, presses keys in the last (several split by
// blanks), and waits until the menus change (a submenu opens, or the entry chosen closes them).
bool KeysInMenu(const Waiter& wait, int menus, const std::string& keys);
// Once no menu of the desktop stands, opens one by the xdotool command given (a right click) and,
// menu by menu, once it has opened, presses the keys given for it (several split by blanks): a
// submenu's key, and in the last menu the entry's.
bool ChooseInMenus(const Waiter& wait, const std::vector<std::string>& opening, const std::vector<std::string>& keysByMenu);
// The desktop's main menu opened (a right click with Shift, whatever is under the pointer) at that
// point of its window, and keys pressed in it and its submenus as ChooseInMenus does.
bool ChooseInMainMenu(const Waiter& wait, int x, int y, const std::vector<std::string>& keysByMenu);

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
