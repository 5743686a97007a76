// The one QApplication of the GUI tests, on the off-screen platform, with the GUI hooks installed.
#pragma once

#include <QApplication>
#include <cstdlib>

#include "platform/ui/guihooks_qt.h"

inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "platform_ui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto* a = new QApplication(argc, argv);
    platform::ui::InstallGuiHooks();
    return a;
  }();
  return *app;
}
