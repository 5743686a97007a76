/*
 * Runs dialogs modally or modelessly over Qt, with one-time initialisation and timers known by the
 * caller's own ids. Run and Open clear ended_ and then initialise, so an OnInitDialog that ends
 * the dialog keeps it from being shown. Ticks from Qt and ticks stepped by hand both go through
 * StepTimer.
 */
#include "platform/ui/dialog.h"

#include <QMetaObject>
#include <QTimerEvent>

#include "modalhook.h"
#include "platform/ui/desktopowner.h"

namespace platform::ui {

Dialog::Dialog(int templateId, const std::string& title, std::vector<Row> rows, QWidget* parent)
    : QDialog(parent), templateId_(templateId) {
  setWindowTitle(QString::fromStdString(title));
  BuildRows(this, rows);
}

Dialog::~Dialog() = default;

void Dialog::Initialise() {
  if (initialised_) return;
  initialised_ = true;
  OnInitDialog();
}

int Dialog::Run() {
  ended_ = false;
  Initialise();
  if (ended_) return result_;  // OnInitDialog already ended it
  StandOverDesktop(*this);
  detail::BeforeModal(*this);
  return exec();
}

void Dialog::Open() {
  ended_ = false;
  Initialise();
  if (!ended_) show();
}

void Dialog::EndDialog(int result) {
  result_ = result;
  ended_ = true;
  done(result);
}

void Dialog::SetTimer(int id, int milliseconds) {
  // Setting an id again replaces its timer; otherwise the old Qt timer would run on with no entry
  // left to stop it by.
  KillTimer(id);
  if (detail::TimersStepByHand()) {
    timers_[id] = kSteppedByHand;
    return;
  }
  int qtId = startTimer(milliseconds);
  if (qtId) timers_[id] = qtId;
}

void Dialog::KillTimer(int id) {
  auto found = timers_.find(id);
  if (found == timers_.end()) return;
  if (found->second != kSteppedByHand) killTimer(found->second);
  timers_.erase(found);
}

bool Dialog::StepTimer(int id) {
  if (!HasTimer(id)) return false;
  if (inTimer_) return true;  // a tick during a tick is dropped
  inTimer_ = true;
  OnTimer(id);
  inTimer_ = false;
  return true;
}

void Dialog::timerEvent(QTimerEvent* event) {
  for (const auto& [id, qtId] : timers_) {
    if (qtId == event->timerId()) {
      // OnTimer may set or kill timers and so change timers_, which is why the loop returns at
      // once instead of advancing.
      StepTimer(id);
      return;
    }
  }
  QDialog::timerEvent(event);
}

void Dialog::PostClose() {
  // Queued, so the handler that asks for the close returns before the window closes.
  QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

std::string Dialog::MessageTitle() const { return windowTitle().toStdString(); }

void Dialog::OnStandardButton(int id) {
  if (id == IDOK) OnOK();
  if (id == IDCANCEL) OnCancel();
}

}  // namespace platform::ui
