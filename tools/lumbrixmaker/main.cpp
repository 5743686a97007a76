// lumbrixmaker: makes the content of a presentation disc from a normalised world.
#include <QApplication>

#include "lumbrixmaker.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return lumbrixmaker::Run();
}
