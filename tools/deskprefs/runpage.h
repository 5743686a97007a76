// The Start/stop page: the user's desktop world with its snapshot picture, whether the desktop
// runs (asked every three seconds), and buttons that start and stop it. After a start or a stop
// the page waits for the desktop to reach that state: a probe every two seconds, five at most,
// with the wait cursor and both buttons off; the page keeps painting meanwhile.
#pragma once

#include <QTimer>
#include <string>

#include "desktopcontrol.h"
#include "sheet.h"

class CRBmpWnd;

namespace deskprefs {

class CRSRun : public SetupPage {
 public:
  enum : int { kTemplate = 132, kStart = 1008, kStop = 1009, kCloseOnStart = 1021, kStatus = 1049, kPreview = 1004, kWorld = 1048 };
  static constexpr int kStatusMs = 3000;
  static constexpr int kWaitMs = 2000;
  static constexpr int kWaitProbes = 5;

  CRSRun();
  ~CRSRun() override;

  bool HasPreview() const { return preview_; }
  bool Waiting() const { return waitStep_ >= 0; }
  bool StatusTimerActive() const { return status_.isActive(); }
  // Runs the pending wait step or status tick now, as if its time had come (false when none).
  bool StepWait();
  bool StepStatus();

 protected:
  void OnSetActive() override;
  bool OnKillActive() override;

 private:
  DesktopProbe Probe();
  void Start();
  void Stop();
  // Where changes the desktop reads as it stops are not applied yet, asks whether to apply them
  // first (and does); false when the user would rather not stop it now, or they could not be stored.
  bool AppliedBeforeTheEnd();
  void WaitFor(bool running);
  void WaitStep();
  void EndWait();

  CRBmpWnd* Preview() const;

  QTimer status_;
  QTimer wait_;
  int waitStep_ = -1;  // probes made in the current wait; -1 while none
  bool wantRunning_ = false;
  bool preview_ = false;
  int closeOnStart_ = 1;
};

}  // namespace deskprefs
