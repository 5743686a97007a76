// tippad: edits the texts of a hint sheet.
#include <QApplication>

#include "tippad.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return tippad::Run();
}
