// noticebox: one notice of the world engine in a small window.
#include <QApplication>

#include "noticebox.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return noticebox::Run(std::vector<std::string>(argv + 1, argv + argc));
}
