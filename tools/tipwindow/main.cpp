// tipwindow: the hints and tips of the desktop, one per start.
#include <QApplication>

#include "tipwindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return tipwindow::Run(std::vector<std::string>(argv + 1, argv + argc));
}
