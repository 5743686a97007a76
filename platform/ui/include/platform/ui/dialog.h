// A modal dialog built from rows: OnInitDialog before it shows, OnOK (data exchange, then IDOK),
// OnCancel, timers by id.
#pragma once

#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/controlset.h"

namespace platform::ui {

class Dialog : public QDialog, public ControlSet {
  Q_OBJECT

 public:
  Dialog(int templateId, const std::string& title, std::vector<Row> rows, QWidget* parent = nullptr);
  ~Dialog() override;

  int TemplateId() const { return templateId_; }

  // Runs the dialog modally: IDOK, IDCANCEL or what EndDialog was given.
  int Run();
  // Shows the dialog without waiting (after OnInitDialog), for a modeless window or a test.
  void Open();
  void EndDialog(int result);
  int Result() const { return result_; }
  bool IsOpen() const { return isVisible(); }

  // Timers, each by its id. A tick that comes while an earlier one is still handled is dropped,
  // never queued, so a slow handler is not called again at once for ticks it missed.
  void SetTimer(int id, int milliseconds);
  void KillTimer(int id);
  bool HasTimer(int id) const { return timers_.contains(id); }
  // Runs one tick of timer id now, as if it had come (false when the timer is not set).
  bool StepTimer(int id);

  // Posts a close request, handled once the current handler has returned (as OnCancel).
  void PostClose();

  std::string MessageTitle() const override;

 protected:
  // Before the dialog shows: by default shows the bound members in the controls.
  virtual void OnInitDialog() { UpdateData(false); }
  // OK: by default reads and checks the bound controls, then ends with IDOK.
  virtual void OnOK() {
    if (UpdateData(true)) EndDialog(IDOK);
  }
  // Cancel, Escape and the close box.
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  virtual void OnTimer(int id) {}

  void OnStandardButton(int id) override;
  void reject() override { OnCancel(); }
  void timerEvent(QTimerEvent* event) override;

 private:
  void Initialise();

  int templateId_;
  int result_ = IDCANCEL;
  bool initialised_ = false;
  bool ended_ = false;
  bool inTimer_ = false;
  static constexpr int kSteppedByHand = 0;  // Qt's id of a timer it does not run (none has 0)
  std::map<int, int> timers_;               // our id -> Qt's
};

}  // namespace platform::ui
