// The presentation player started in the test process, with message boxes scripted.
#pragma once

#include <QTest>
#include <string>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "lumbrixapp.h"
#include "mainframe.h"
#include "platform/ui/harness.h"

namespace lvtest {

// The player's start and its end, as its Run would do them, with message boxes scripted.
class Player {
 public:
  explicit Player(const std::string& argument) : app(DKOptions{argument, 0, 0}) { started = app.InitInstance(); }
  void StartWorld() {
    // The world's start waits for the window to be on the screen.
    if (app.MainFrame()) (void)QTest::qWaitForWindowExposed(app.MainFrame());
    app.OnIdle(0);
    app.OnIdle(1);
  }
  int End() {
    if (ended) return 0;
    ended = true;
    if (app.MainFrame()) app.MainFrame()->CloseDocument();
    const int code = app.ExitInstance();
    RMUSetMenuBase("");
    return code;
  }
  ~Player() { End(); }

  platform::ui::TestSeams seams;
  CLumbrixApp app;
  bool started = false;
  bool ended = false;
};

}  // namespace lvtest
