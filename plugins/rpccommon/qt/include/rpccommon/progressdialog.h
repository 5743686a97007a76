// The Qt form of a conversion's reporter: the progress window is dialog 130 (text edit 1006,
// progress bar 1005, Cancel 2), shown application-modal while the conversion runs on the
// user-interface thread, which lets Qt handle its events at most every 16 ms so that the window
// repaints and Cancel gets through. Message boxes go through the core library's GUI hooks.
#pragma once

#include <chrono>
#include <memory>

#include "rpccommon/reporter.h"

namespace platform::ui {
class Dialog;
}

enum { RPC_PROGRESS_TEMPLATE = 130, RPC_PROGRESS_BAR = 1005, RPC_PROGRESS_TEXT = 1006 };

class RPCProgressDialog : public RPCProgress {
 public:
  explicit RPCProgressDialog(const char* caption);
  ~RPCProgressDialog() override;

  platform::ui::Dialog& Window();
  void Pump() override;

 protected:
  void ShowText(const std::string& text) override;
  void ShowPosition(int position) override;
  void Close() override;

 private:
  class Form;
  std::unique_ptr<Form> form;
  std::chrono::steady_clock::time_point lastPump{};
  bool pumped = false;
};

class RPCQtReporter : public RPCReporter {
 public:
  void ShowMessage(const char* caption, const char* text) override;
  // Dialog 130 under caption; null when the host runs no QApplication.
  std::unique_ptr<RPCProgress> OpenProgress(const char* caption) override;
};

// The reporter of a plug-in with a progress window: the Qt form, which shows no window in a host
// without a QApplication.
RPCReporter& RPCHostReporter();
