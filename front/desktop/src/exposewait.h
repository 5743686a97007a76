// The world's start waits until the main window shows on the screen, so that the load's progress
// shows there; a window that never shows (opened on another workspace, or left unmapped by a window
// manager that starts beside the program) holds the start back a few seconds at most. The wait
// ends by the monotonic clock: its timer only brings the next look, and a look that finds time
// left arms it again for that time, so a timer that fires early (Qt fires a coarse one up to 5 %
// early) never leaves the start waiting with no timer to end it.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

class QWindow;

class DKExposeWait {
 public:
  explicit DKExposeWait(int patienceMs);

  // Whether the start may go on: the window shows (or there is none), or the patience has run out
  // since the first look that found it not showing. While not, the wait's timer is armed for the
  // time left; its message starts the idle calls again.
  bool Over(const QWindow* window);

  // How the wait arms its timer for the time left (ms); a test puts in one that fires early. The
  // one in place before is returned; null puts the program's back.
  using Arm = void (*)(QTimer& timer, int msLeft);
  static Arm SetArmForTests(Arm arm);

 private:
  const int patienceMs;
  QElapsedTimer since;  // monotonic
  QTimer wake;
};
