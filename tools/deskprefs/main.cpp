// deskprefs: "Talvo Setup", the first-run wizard and the settings sheet of the desktop.
#include <QApplication>

#include "deskprefs.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return deskprefs::Run(std::vector<std::string>(argv + 1, argv + argc));
}
