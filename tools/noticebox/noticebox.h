// noticebox: shows one notice of the world engine from its message file, closes itself after the
// file's count of 250 ms ticks (or when the user closes it), then deletes the file.
#pragma once

#include <string>
#include <vector>

#include "noticefile.h"
#include "platform/ui/dialog.h"

namespace noticebox {

constexpr int kTickTimer = 1097;
constexpr int kTickMilliseconds = 250;

// The notice window (dialog 102): the icon, the text, OK, Help and About.
class NoticeDialog : public platform::ui::Dialog {
 public:
  explicit NoticeDialog(const Notice& notice, QWidget* parent = nullptr);
  int TicksLeft() const { return ticks_; }

 protected:
  void OnInitDialog() override;
  void OnTimer(int id) override;

 private:
  Notice notice_;
  int ticks_;
};

// args: the program's arguments after its name (the message file). Returns the exit code (0).
int Run(const std::vector<std::string>& args);

}  // namespace noticebox
