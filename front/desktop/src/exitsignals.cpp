#include "exitsignals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>

namespace {

int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_pending = 0;
constexpr std::array kSignals = {SIGTERM, SIGINT, SIGHUP};

// Only what is safe in a signal handler: a flag and one byte into the pipe.
void OnSignal(int) {
  const int saved = errno;
  g_pending = 1;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

DKExitSignals::DKExitSignals(std::function<void()> handler) : onSignal(std::move(handler)) {
  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
  connect(notifier.get(), &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    g_pending = 0;
    if (onSignal) onSignal();
  });
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

bool DKExitSignals::Pending() { return g_pending != 0; }

DKExitSignals::~DKExitSignals() {
  for (int signal : kSignals) ::signal(signal, SIG_DFL);
  notifier.reset();
  for (int& fd : g_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}
