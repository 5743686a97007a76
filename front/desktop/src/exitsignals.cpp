#include "exitsignals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <array>

namespace {

int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_pending = 0;
volatile sig_atomic_t g_received = 0;  // the first signal that came in this run
constexpr std::array kSignals = {SIGTERM, SIGINT, SIGHUP};
constexpr int kBoxGoneMs = 10;  // how soon a delivery looks again whether the cancelled box has gone

// The topmost open menu or modal box; null when none is open.
QWidget* TopBox() {
  if (QWidget* popup = QApplication::activePopupWidget()) return popup;
  return QApplication::activeModalWidget();
}

bool IsBox(const QWidget& window) {
  return window.isWindow() && (window.windowType() == Qt::Popup || window.isModal());
}

// What a box says: its title and, for a message box, its text; nothing for a menu.
DKUnansweredBox Said(const QWidget& box) {
  if (box.windowType() == Qt::Popup) return {};
  DKUnansweredBox said{box.windowTitle().toStdString(), ""};
  if (const auto* message = qobject_cast<const QMessageBox*>(&box)) {
    said.text = message->text().toStdString();
    if (!message->informativeText().isEmpty()) said.text += "\n" + message->informativeText().toStdString();
  }
  return said;
}

// Only what is safe in a signal handler: a flag and one byte into the pipe.
void OnSignal(int signal) {
  const int saved = errno;
  g_pending = 1;
  if (!g_received) g_received = signal;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

DKExitSignals::DKExitSignals(std::function<void()> handler, std::function<bool()> mainLoop,
                             std::function<void(const DKUnansweredBox&)> unanswered)
    : onSignal(std::move(handler)), mainLoopRuns(std::move(mainLoop)), onUnanswered(std::move(unanswered)) {
  g_received = 0;
  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
  connect(notifier.get(), &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    g_pending = 0;
    if (!filtering) {
      qApp->installEventFilter(this);
      filtering = true;
    }
    if (!waiting) Deliver();
  });
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

bool DKExitSignals::Pending() { return g_pending != 0; }

std::string DKExitSignals::Received() {
  switch (g_received) {
    case 0: return "";
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "signal " + std::to_string(g_received);
  }
}

// A box shown after the signal (a failure said while the program ends) would wait for an answer
// nobody gives: it is cancelled once its own event loop runs.
bool DKExitSignals::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType() && IsBox(*static_cast<QWidget*>(watched))) {
    QTimer::singleShot(0, this, [this, box = QPointer<QWidget>(static_cast<QWidget*>(watched))] {
      if (box && box->isVisible()) Cancel(box);
    });
  }
  return QObject::eventFilter(watched, event);
}

// A box that refuses its Cancel is ended all the same.
void DKExitSignals::Cancel(QWidget* box) {
  const DKUnansweredBox said = Said(*box);
  auto* dialog = qobject_cast<QDialog*>(box);
  if (dialog && box->windowType() != Qt::Popup) {
    dialog->reject();
    if (dialog->isVisible()) dialog->done(QDialog::Rejected);
  } else {
    box->close();
  }
  if (onUnanswered && (!said.title.empty() || !said.text.empty())) onUnanswered(said);
}

// A box or a menu runs an event loop of its own inside the call that opened it (the film's
// compression options inside the driver's recording call, say). Ending the program in there would
// end the world and its driver under that call, which then returns into them; so the box is
// cancelled and the end waits until the program's own event loop runs again. Before that loop
// starts (a start-up box) and after it has ended (a question at exit), every loop is a box's.
void DKExitSignals::Deliver() {
  const int ownLoops = mainLoopRuns && mainLoopRuns() ? 1 : 0;
  waiting = QThread::currentThread()->loopLevel() > ownLoops;
  if (waiting) {
    if (QWidget* box = TopBox()) Cancel(box);
    QTimer::singleShot(kBoxGoneMs, this, &DKExitSignals::Deliver);
    return;
  }
  if (onSignal) onSignal();
}

DKExitSignals::~DKExitSignals() {
  if (filtering) qApp->removeEventFilter(this);
  for (int signal : kSignals) ::signal(signal, SIG_DFL);
  notifier.reset();
  for (int& fd : g_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}
