/*
 * Gathers at most once, on the first timer tick or on OK, whichever comes first. Both paths meet
 * in GatherAndClose, and the caller learns the outcome from Ran and Complete once the dialog has
 * closed; a dialog closed any other way leaves both false.
 */
#include "gatherdialog.h"

#include <QIcon>

#include "common/desktopicons.h"
#include "gathering.h"

namespace iconharvest {

using namespace platform::ui;

GatherDialog::GatherDialog(std::string folder, std::string dataFile, int room, QWidget* parent)
    : Dialog(102, "",
             {{Kind::Label, IDC_STATIC, "Loading new icons may take 1 or 2 minutes..."},
              {Kind::Label, IDC_STATIC, "...then left click the background to set focus."},
              {Kind::Button, IDOK, "OK", Default},
              {Kind::Button, IDCANCEL, "Cancel", SameLine}},
             parent),
      folder_(std::move(folder)),
      dataFile_(std::move(dataFile)),
      room_(room) {}

void GatherDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  if (const std::string icon = common::OwnIconFile(kIconFile); !icon.empty())
    setWindowIcon(QIcon(QString::fromStdString(icon)));
  SetTimer(kTimer, kDelayMs);
}

// OK before the first tick gathers at once rather than dropping the request.
void GatherDialog::OnOK() { GatherAndClose(); }

void GatherDialog::OnTimer(int id) {
  if (id == kTimer) GatherAndClose();
}

void GatherDialog::GatherAndClose() {
  KillTimer(kTimer);
  // A second call from a tick or OK must not append the same entries to the file again.
  if (!ran_) {
    ran_ = true;
    complete_ = Gather(folder_, dataFile_, room_);
  }
  // The result is IDOK even when Gather failed; only Complete tells the two apart.
  EndDialog(IDOK);
}

}  // namespace iconharvest
