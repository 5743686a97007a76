/*
 * Ignores SIGXFSZ, so writing past the file size limit fails with an error instead of ending the
 * process.
 */
#include "platform/ui/programstart.h"

#include <csignal>

namespace platform::ui {

void StartQtProgram() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace platform::ui
