// talvo [--window WIDTHxHEIGHT] [WORLD.rwq[,COMMAND]]: the Talvo desktop. It shows the world (the
// default world without one) borderless over the whole screen, or in a window of the given size.
#include <malloc.h>

#include <QApplication>
#include <cstdio>

#include "talvoapp.h"

namespace {
// The render driver's display lists make many mid-sized allocations and frees each frame; with
// glibc's adaptive trim threshold a new process gives that memory back and asks for it again for
// its first frames, which are then about ten times slower.
constexpr int kTrimThreshold = 64 * 1024 * 1024;
}  // namespace

int main(int argc, char** argv) {
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("talvo"));
  DKOptions options;
  std::string error;
  if (!DKParseOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "talvo: %s\n", error.c_str());
    return 2;
  }
  CTalvoApp app(std::move(options));
  return app.Run();
}
