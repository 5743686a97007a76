// talvo [--window WIDTHxHEIGHT] [WORLD.rwq[,COMMAND]]: the Talvo desktop. It shows the world (the
// default world without one) borderless over the whole screen, or in a window of the given size.
#include <QApplication>
#include <cstdio>

#include "platform/sys/commandline.h"
#include "platform/ui/programstart.h"
#include "talvoapp.h"

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  DKKeepFreedMemory();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("talvo"));
  DKOptions options;
  std::string error;
  if (!DKParseOptions(argc, argv, &options, &error)) {
    if (!error.empty()) std::fprintf(stderr, "talvo: %s\n", error.c_str());
    return platform::sys::SayUsage("talvo [--window WIDTHxHEIGHT] [WORLD.rwq[,COMMAND]]");
  }
  CTalvoApp app(std::move(options));
  return app.Run();
}
