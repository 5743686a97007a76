// Waiting for the next key the user presses, to bind it to an action. While it waits, the
// application's input (keys, mouse, wheel, touch, shortcuts) goes nowhere else, so that no key or
// click reaches a button or the sheet; painting, timers and window events pass. The first key press
// ends the wait, also F10 and Alt, which otherwise go to the menu or shortcut machinery first
// (their shortcut-override event is taken). Further presses of that key, and its release, are
// swallowed too, so that Return never reaches the sheet's default button.
#pragma once

#include <QObject>
#include <functional>

namespace controlprefs {

class KeyWait : public QObject {
 public:
  // Called once with the virtual key pressed (0: a key without a number, such as a media key).
  using Taken = std::function<void(int virtualKey)>;
  KeyWait() = default;
  ~KeyWait() override { End(); }

  void Start(Taken taken);
  // Ends the wait without a key (the page is shown again); puts the cursor back.
  void End();
  bool Waiting() const { return waiting_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Stop();
  Taken taken_;
  bool waiting_ = false;
  bool installed_ = false;
  bool cursorSet_ = false;
  int heldKey_ = 0;  // the Qt key taken, swallowed until it is released
};

}  // namespace controlprefs
