#include "telluser.h"

#include <QCoreApplication>
#include <cstdio>

#include "platform/ui/seams.h"

int DKTellUser(QWidget* owner, const std::string& text, const std::string& caption, unsigned style) {
  const std::string program = QCoreApplication::applicationName().toStdString();
  std::fprintf(stderr, "%s: %s\n", program.empty() ? "talvo" : program.c_str(), text.c_str());
  std::fflush(stderr);
  if (!platform::ui::MessageBoxesReachUser()) return platform::ui::IDOK;
  return platform::ui::MessageBox(owner, text, caption, style);
}
