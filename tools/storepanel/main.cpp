// storepanel: asks where to save a world, group or recording, for the world engine.
#include <QApplication>

#include "storepanel.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return storepanel::Run(std::vector<std::string>(argv + 1, argv + argc));
}
