/*
 * Shows one hint per start and stores the number of the one to follow. Run reads the stored
 * number, opens the dialog on that sheet, and after closing asks the same dialog for its next
 * sheet. The catalogue's current position is the state that ties this together: opening, Next and
 * Previous move it, the display reads it, and NextHint steps on from where the user stopped. A
 * stored 0 ends the run before any window opens.
 */
#include "tipwindow.h"

#include "common/about.h"
#include "common/menubase.h"
#include "corekit/limits.h"
#include "corekit/registry.h"
#include "corekit/talvoinfo.h"
#include "envkit/installdirs.h"

namespace tipwindow {

using namespace platform::ui;

namespace {

constexpr size_t kHintLimit = 256;

// Shown in place of a hint, by number.
const char* const kMessages[] = {
    "",
    "ER 8001: Talvo is not fully installed.  Please re-install from the original media.",
    "ER 8002: Cannot load Hints.  Please check you have enough memory and free disk space.",
    "ER 8003: Cannot add Hints to the list of Hints.  Please check you have enough memory and free disk space.",
    "ER 8004: Cannot locate the first Hint.  The Hint file may be corrupted.  Please re-install Talvo.",
    "ER 8005: There are no hints loaded.  Please check you have enough memory and free disk space.",
};
// The values index kMessages, whose entry 0 is empty, so kNotInstalled is 1 and picks "ER 8001".
enum { kNotInstalled = 1, kCannotLoad, kCannotAdd, kNoFirst, kNoneLoaded };

}  // namespace

TipDialog::TipDialog(unsigned int hint, QWidget* parent)
    : Dialog(102, "Talvo Hints And Tips",
             {{Kind::Label, 1003, ""},
              {Kind::Label, IDC_STATIC, "\nDon't forget Talvo F1 Help for extra information..."},
              {Kind::Check, 1004, "&Show these Hints And Tips each time Talvo starts?"},
              {Kind::Button, 1000, "&Previous"},
              {Kind::Button, 1001, "&Next", SameLine | Default},
              {Kind::Button, IDCANCEL, "&Close", SameLine},
              {Kind::Button, ID_HELP, "&Help", SameLine},
              {Kind::Button, 1002, "About...", SameLine}},
             parent),
      hint_(hint) {
  BindCheck(1004, showEachTime);
  OnCommand(1001, [this] { Next(); });
  OnCommand(1000, [this] { Previous(); });
  OnCommand(ID_HELP, [this] { common::OpenHelp(this); });
  OnCommand(1002, [this] { common::ShowAbout("Talvo Hints and Tips", this); });
}

TipDialog::~TipDialog() = default;

void TipDialog::ShowMessage(int number) { SetText(1003, kMessages[number]); }

void TipDialog::ShowCurrent() {
  char text[RU_MAX_PATH + 1];
  catalogue_->RIGetInfoText(text);
  std::string hint(text);
  if (hint.size() > kHintLimit) hint.resize(kHintLimit);
  SetText(1003, hint);
}

void TipDialog::OnInitDialog() {
  char bin[RU_MAX_PATH + 1];
  showEachTime = 1;
  UpdateData(false);
  // Returning here leaves catalogue_ null, so Next and Previous show kNoneLoaded and NextHint
  // gives 0.
  if (!RSGetBinDir(bin)) return ShowMessage(kNotInstalled);
  catalogue_ = std::make_unique<CTalvoInfo>();
  if (!catalogue_->RILoadInfoSheets((std::string(bin) + "/tipwindows.ifs").c_str())) return ShowMessage(kCannotAdd);
  catalogue_->RISetInfoMessage(hint_);
  char text[RU_MAX_PATH + 1];
  // A number without a sheet, such as 99 among 11 to 13, yields no text, and the first sheet is
  // shown instead.
  if (!catalogue_->RIGetInfoText(text) && !catalogue_->RISetToFirst()) return ShowMessage(kNoFirst);
  ShowCurrent();
}

void TipDialog::Next() {
  if (!catalogue_) return ShowMessage(kNoneLoaded);
  if (!catalogue_->RISetToNext() && !catalogue_->RISetToFirst()) return ShowMessage(kCannotAdd);
  ShowCurrent();
}

void TipDialog::Previous() {
  if (!catalogue_) return ShowMessage(kNoneLoaded);
  if (!catalogue_->RISetToPrevious()) {
    if (!catalogue_->RISetToFirst()) return ShowMessage(kCannotAdd);
    // There is no direct step to the end: from the first sheet this walks on until no next one is
    // left, which leaves the catalogue on the last.
    while (catalogue_->RISetToNext()) {
    }
  }
  ShowCurrent();
}

void TipDialog::OnCancel() {
  // Must come before the dialog ends: Run reads showEachTime afterwards.
  UpdateData(true);
  EndDialog(IDCANCEL);
}

// Moves the catalogue on, so a second call would give the sheet after that one.
unsigned int TipDialog::NextHint() {
  if (!catalogue_) return 0;
  if (!catalogue_->RISetToNext() && !catalogue_->RISetToFirst()) return 0;
  unsigned int id = 0;
  catalogue_->RIGetInfoMessage(&id);
  return id;
}

int Run(const std::vector<std::string>& args) {
  if (!args.empty() && args.front() == "lumbrixview") common::SetMenuBaseFromProgram();
  unsigned int hint = 0;
  bool stored = RUGetRegHintNumber(&hint);
  // Only a stored 0 means off. With nothing stored, hint is also 0 but the window opens.
  if (stored && hint == 0) return 0;
  TipDialog dialog(hint);
  dialog.Run();
  if (!dialog.showEachTime) {
    RUSetRegHintNumber(0);
    return 0;
  }
  // The hint to come, unless hints were switched off (or set again) elsewhere while the window
  // stood: that change stands.
  unsigned int now = 0;
  // True if the setting is as it was at the start: the same number, or still none. Found 12 and
  // now 0 gives false, and the 0 is kept.
  const bool asFound = RUGetRegHintNumber(&now) ? stored && now == hint : !stored;
  // A 0 from NextHint is not stored, as it would switch hints off.
  if (unsigned int next = asFound ? dialog.NextHint() : 0) RUSetRegHintNumber(next);
  return 0;
}

}  // namespace tipwindow
