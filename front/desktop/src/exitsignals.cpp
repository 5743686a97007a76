#include "exitsignals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <array>

namespace {

int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_pending = 0;
constexpr std::array kSignals = {SIGTERM, SIGINT, SIGHUP};
constexpr int kBoxGoneMs = 10;  // how soon a delivery looks again whether the cancelled box has gone

// The topmost open menu or modal box is closed as the user's Escape or Cancel closes it (a box that
// refuses its Cancel is ended all the same).
void CancelTopBox() {
  if (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
    return;
  }
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return;
  auto* box = qobject_cast<QDialog*>(modal);
  if (!box) {
    modal->close();
    return;
  }
  box->reject();
  if (box->isVisible()) box->done(QDialog::Rejected);
}

// Only what is safe in a signal handler: a flag and one byte into the pipe.
void OnSignal(int) {
  const int saved = errno;
  g_pending = 1;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

DKExitSignals::DKExitSignals(std::function<void()> handler, std::function<bool()> mainLoop)
    : onSignal(std::move(handler)), mainLoopRuns(std::move(mainLoop)) {
  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
  connect(notifier.get(), &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    g_pending = 0;
    if (!waiting) Deliver();
  });
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

bool DKExitSignals::Pending() { return g_pending != 0; }

// A box or a menu runs an event loop of its own inside the call that opened it (the film's
// compression options inside the driver's recording call, say). Ending the program in there would
// end the world and its driver under that call, which then returns into them; so the box is
// cancelled and the end waits until the program's own event loop runs again. Before that loop
// starts (a start-up box) and after it has ended (a question at exit), every loop is a box's.
void DKExitSignals::Deliver() {
  const int ownLoops = mainLoopRuns && mainLoopRuns() ? 1 : 0;
  waiting = QThread::currentThread()->loopLevel() > ownLoops;
  if (waiting) {
    CancelTopBox();
    QTimer::singleShot(kBoxGoneMs, this, &DKExitSignals::Deliver);
    return;
  }
  if (onSignal) onSignal();
}

DKExitSignals::~DKExitSignals() {
  for (int signal : kSignals) ::signal(signal, SIG_DFL);
  notifier.reset();
  for (int& fd : g_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}
