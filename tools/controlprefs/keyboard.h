// The "Keyboard" tab: which key drives each of the 24 keyboard actions. The user chooses an action,
// clicks the pad and presses a key; Apply and OK store the table unless two actions share a key or
// one uses F1.
#pragma once

#include "envkit/inputbindings.h"
#include "keywait.h"
#include "platform/ui/sheet.h"

namespace controlprefs {

class CRKeyBoard : public platform::ui::PropertyPage {
 public:
  static constexpr int kTemplate = 103;
  enum : int { kReset = 1000, kChooser = 1025, kKeyField = 1026, kPad = 1027 };
  // The read-only field that shows the key of a key-table row.
  static int FieldOf(int row);

  CRKeyBoard();

  const int (*Keys() const)[2] { return keys_; }

 protected:
  void OnInitPage() override;
  void OnSetActive() override;
  bool OnApply() override;
  void OnCancel() override { wait_.End(); }

 private:
  void ShowKeys();
  void ShowChosen();
  void Take(int virtualKey);

  int keys_[RS_KEY_ROWS][2] = {};
  KeyWait wait_;
};

}  // namespace controlprefs
