// Asking a running desktop to end from outside: the set-up program (or the session) sends SIGTERM
// to the process id in the channel's header; SIGINT and SIGHUP do the same. The signal is handed
// to the event loop, which closes the window as the "Shutdown TALVO" command does: the world is
// saved when autosave is on, the engine ends, and the program exits 0. A signal that comes while a
// world loads or unloads is seen at the load's next progress step (Pending), where the program
// ends at once. One that comes while a box or a menu is open cancels it first, as its Cancel (or No)
// would: the window closes once the call that opened it has returned. That holds for the boxes of
// start-up and shutdown too, which run before or after the program's own event loop. From the
// first signal on, no box waits for anyone: one that opens later (a failure at the end, the fatal
// end's) is cancelled as soon as it shows. What each cancelled box said is handed on to be told
// where no box is needed (stderr, the error log).
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;
class QWidget;

// A box a signal closed unanswered: its title and what it said ("" for a box of controls).
struct DKUnansweredBox {
  std::string title;
  std::string text;
};

class DKExitSignals : public QObject {
  Q_OBJECT

 public:
  // onSignal runs on the event loop's thread, in the program's own event loop (never in a box's),
  // once per signal received (signals that come while it waits for a box count once).
  // mainLoopRuns tells whether that loop runs now: before and after it, any loop is a box's.
  // onUnanswered is told each box (not menus) a signal closed, as it closes.
  DKExitSignals(std::function<void()> onSignal, std::function<bool()> mainLoopRuns,
                std::function<void(const DKUnansweredBox&)> onUnanswered = {});
  ~DKExitSignals() override;  // the signals' default actions come back
  // Whether a signal came that the event loop has not taken yet: it is busy (in a load).
  static bool Pending();
  // The name of the first signal that came ("SIGTERM"), "" while none came.
  static std::string Received();

 protected:
  // From the first signal on: each box or menu is cancelled as it shows.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Runs onSignal, or, while a box or menu runs an event loop of its own, cancels it and tries
  // again once that loop has ended.
  void Deliver();
  // The box or menu closed as its Cancel or Escape would, and a box told on.
  void Cancel(QWidget* box);

  std::function<void()> onSignal;
  std::function<bool()> mainLoopRuns;
  std::function<void(const DKUnansweredBox&)> onUnanswered;
  std::unique_ptr<QSocketNotifier> notifier;
  bool waiting = false;    // a delivery waits for open boxes to go
  bool filtering = false;  // the event filter is in place
};
