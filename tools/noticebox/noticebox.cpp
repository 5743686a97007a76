/*
 * Shows a notice read from a file and removes that file once the window has closed. Run turns each
 * read failure into a message box and keeps the file; otherwise it hands the notice to the dialog,
 * whose timer counts down to the closing.
 */
#include "noticebox.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <cstdio>

#include "common/about.h"
#include "common/handback.h"
#include "platform/sys/paths.h"
#include "platform/ui/seams.h"

namespace noticebox {

using namespace platform::ui;

namespace {
constexpr int kIconSize = 32;
}  // namespace

NoticeDialog::NoticeDialog(const Notice& notice, QWidget* parent)
    : Dialog(102, "Talvo Message",
             {{Kind::Picture, 1004, ""},
              {Kind::Label, 1002, "", SameLine},
              {Kind::Button, IDOK, "OK", Default},
              {Kind::Button, ID_HELP, "Help", SameLine},
              {Kind::Button, ID_APP_ABOUT, "About...", SameLine}},
             parent),
      notice_(notice),
      ticks_(notice.ticks) {
  OnCommand(ID_HELP, [this] { common::OpenHelp(this); });
  OnCommand(ID_APP_ABOUT, [this] { common::ShowAbout("Talvo information and error messages", this); });
}

void NoticeDialog::OnInitDialog() {
  QImage icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(kIconSize).toImage();
  if (icon.isNull()) return;  // no picture: no text and no timer either
  SetPicture(1004, icon);
  SetText(1002, notice_.text);
  SetTimer(kTickTimer, kTickMilliseconds);
}

void NoticeDialog::OnTimer(int id) {
  if (id != kTickTimer) return;
  if (QWidget* icon = Control(1004)) icon->update();
  // Ticks never queue up behind a slow one, so each tick counts once.
  if (ticks_ < 0) return;
  // Zero is tested before the count goes down, so a count of 4 reaches zero on the fourth tick and
  // closes on the fifth, after about 1.25 seconds. A negative count never gets here.
  if (ticks_ == 0) PostClose();
  else --ticks_;
}

int Run(const std::vector<std::string>& args) {
  if (args.empty() || args.front().empty()) return 0;
  const std::string& path = args.front();
  Notice notice;
  // A path over the limit is reported as one that cannot be opened, without trying the file.
  NoticeRead read = path.size() > common::kMaxRequestPath ? NoticeRead::CannotOpen : ReadNoticeFile(path, notice);
  switch (read) {
    case NoticeRead::CannotOpen: MessageBox(nullptr, path, "Mesg - cannot open mesg file"); return 0;
    case NoticeRead::FirstLineMissing: MessageBox(nullptr, path, "Mesg - first line missing"); return 0;
    case NoticeRead::SecondLineMissing: MessageBox(nullptr, path, "Mesg - second line missing"); return 0;
    case NoticeRead::Ok: break;
  }
  NoticeDialog dialog(notice);
  dialog.Run();
  // Waits for Run to return, so the file goes whether the timer or the user closed the window.
  std::remove(platform::sys::NativePath(path).c_str());
  return 0;
}

}  // namespace noticebox
