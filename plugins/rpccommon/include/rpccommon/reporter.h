// What a conversion tells the user while it runs on the caller's thread: message boxes, and a
// progress window with a line of text, a bar from 0 to 100 and a Cancel button. A conversion is a
// plain function (destination, source, reporter) -> int; the plug-in hands it the reporter of its
// host (message boxes through the core library's GUI hooks, the progress window of a Qt host), and
// tests hand it one that records what it was told and cancels where they like.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

inline constexpr const char* kRPCConvertingText = "Conversion... (may take some minutes)";

// One progress window. The base keeps the state (text, position, cancelled); a form shows it.
class RPCProgress {
 public:
  RPCProgress() = default;
  virtual ~RPCProgress() = default;
  RPCProgress(const RPCProgress&) = delete;
  RPCProgress& operator=(const RPCProgress&) = delete;

  enum { kMaxText = 255 };

  // Both answer 1, or 0 once the user cancelled (the window is gone then).
  int SetText(const std::string& text);  // cut to kMaxText characters
  int SetPosition(int position);         // outside 0 to 100 shows 0
  // The Cancel button: the work stops at its next step.
  void Cancel();

  bool Cancelled() const { return cancelled; }
  const std::string& Text() const { return text; }
  int Position() const { return position; }

  // Lets the user interface run (repaint, deliver Cancel); called at every step of the work.
  virtual void Pump() {}

 protected:
  virtual void ShowText(const std::string&) {}
  virtual void ShowPosition(int) {}
  virtual void Close() {}  // Cancel was pressed: the window goes

 private:
  std::string text;
  int position = 0;
  bool cancelled = false;
};

class RPCReporter {
 public:
  virtual ~RPCReporter() = default;
  // A modal box with an OK button and no owner.
  virtual void ShowMessage(const char* caption, const char* text) = 0;
  // Opens the progress window under caption; null when there is none to show, and the work goes on
  // unseen. The window closes when the object is deleted.
  virtual std::unique_ptr<RPCProgress> OpenProgress(const char* /*caption*/) { return nullptr; }
};

// Message boxes through the core library's GUI hooks; no progress window.
class RPCHookReporter : public RPCReporter {
 public:
  void ShowMessage(const char* caption, const char* text) override;
};

// One step of a long conversion: pumps, moves the bar to done x 100 / total (0 for a total of 0 or
// less) and shows kRPCConvertingText. 1 to go on, 0 once cancelled; always 1 without a window.
int RPCProgressStep(RPCProgress* progress, int64_t done, int64_t total);

// Shows text and pumps; 1 to go on, 0 once cancelled; 1 without a window.
int RPCProgressText(RPCProgress* progress, const char* text);

// The progress window of the conversion under way in this plug-in, for the mesh builder's progress
// callback, which carries no context. Set for the length of a scope.
class RPCCurrentProgress {
 public:
  explicit RPCCurrentProgress(RPCProgress* progress);
  ~RPCCurrentProgress();
  RPCCurrentProgress(const RPCCurrentProgress&) = delete;
  RPCCurrentProgress& operator=(const RPCCurrentProgress&) = delete;

  // The form CRAVBuilder::VBSetProgressAccess takes: RPCProgressStep on the current window.
  static int Step(int32_t done, int32_t total);

 private:
  RPCProgress* previous;
};
