// filmprefs: the settings of an AVI recording of the desktop, for the world engine.
#include <QApplication>

#include "filmprefs.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return filmprefs::Run(std::vector<std::string>(argv + 1, argv + argc));
}
