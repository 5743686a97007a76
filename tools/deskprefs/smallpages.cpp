#include "smallpages.h"

#include <QCursor>

#include "common/about.h"
#include "corekit/registry.h"
#include "envkit/hyperlink.h"
#include "envkit/installdirs.h"
#include "platform/sys/desktop.h"
#include "platform/ui/seams.h"
#include "programs.h"
#include "record.h"

namespace deskprefs {

using namespace platform::ui;

namespace {

constexpr const char* kLogCaption = "Cannot Read Logfile";
constexpr const char* kHelpFinder = "https://talvo3d.org/find?type=";
constexpr const char* kSupportMail = "support@talvo3d.org";

Row LinkRow(int id, const char* text) {
  return {Kind::Custom, id, text, 0, [text](QWidget* parent) -> QWidget* {
            auto* link = new CRHyperLink(parent);
            link->setText(QString::fromUtf8(text));
            return link;
          }};
}

// Puts the link in place once: its kind, target and cursor.
bool SetLink(ControlSet& page, int id, int type, const std::string& target) {
  auto* link = dynamic_cast<CRHyperLink*>(page.Control(id));
  if (!link || link->HPIsSubClassed()) return false;
  link->HPSetSubClassed();
  link->HPSetLinkType(type);
  link->HPSetLinkTarget(target.c_str());
  static const QCursor pointing(Qt::PointingHandCursor);
  link->HPSetCursor(&pointing);
  return true;
}

}  // namespace

// Logs

CRSLog::CRSLog()
    : SetupPage(kTemplate, "Logs",
                {{Kind::Button, kErrorLog, "Look at &error log..."},
                 {Kind::Button, kUpgradeLog, "Look at upgrade log..."}}) {
  // Each log where it is written: the error log in the user's own logs folder, the installer's in
  // the temp folder.
  OnCommand(kErrorLog, [this] { OpenLog(platform::sys::ErrorLogPath()); });
  OnCommand(kUpgradeLog, [this] {
    const std::string temp = TempFolder();
    if (temp.empty()) return Box(NoSettingsText(), kLogCaption);
    OpenLog(temp + envkit::kUpgradeLog);
  });
}

void CRSLog::OpenLog(const std::string& log) {
  if (log.empty() || !IsReadableFile(log)) return Box("A log file has not yet been created.", kLogCaption);
  if (!OpenTarget(log)) Box(common::NoTextViewerText(log), kLogCaption);
}

// Plugins

CRSPlugin::CRSPlugin()
    : SetupPage(kTemplate, "Plugins",
                {{Kind::Button, kPlugdesk, "&plugdesk..."},
                 LinkRow(kDownload, "Download plugdesk"),
                 {Kind::Check, kIgnore, "Do you want Talvo to ignore plugins?  "},
                 TakenAsAWorldOpens("the choice on plugins")}) {
  BindCheck(kIgnore, ignore_);
  OnCommand(kIgnore, [this] {
    SetModified();
    UpdateData(true);
    Record().ignorePlugins = ignore_ != 0;
  });
  OnCommand(kPlugdesk, [this] {
    StartFromBin(this, "plugdesk", "Starting the Talvo plugdesk",
                 "The Talvo plugdesk is not installed. Download it as free Freebits from the Web site.");
  });
}

void CRSPlugin::OnSetActive() {
  // Shown, not stored: only a click enters the record.
  unsigned stored = 0;
  ignore_ = Record().ignorePlugins ? *Record().ignorePlugins : RUGetRegDisablePlugins(&stored) && stored == 1;
  SetLink(*this, kDownload, CRHyperLink::HP_TARGET, std::string(kHelpFinder) + "plugdesk");
  UpdateData(false);
}

// Account

CRSMyInfo::CRSMyInfo()
    : SetupPage(kTemplate, "Account",
                {{Kind::Edit, kInstalled, "", ReadOnly}, {Kind::Button, kAbout, "About"}}) {
  OnCommand(kAbout, [this] { common::ShowAbout("Talvo Setup", this); });
}

void CRSMyInfo::OnInitPage() {
  const std::string home = InstallFolder();
  SetText(kInstalled, home.empty() ? "ERROR: Unable to establish Talvo installation directory."
                                   : "Installed under: " + home);
}

// Internet

CRSContact::CRSContact()
    : SetupPage(kTemplate, "Internet",
                {LinkRow(kHome, "talvo3d.org"),
                 LinkRow(kFreebits, "latest Freebits"),
                 LinkRow(kUsers, "Talvo-zone (users page)"),
                 LinkRow(kSaver, "nimbrel.talvo3d.org"),
                 LinkRow(kContact, "please make suggestions and report bugs - we want to hear from you !"),
                 LinkRow(kMail, kSupportMail)}) {}

void CRSContact::OnSetActive() {
  const struct {
    int id;
    const char* page;
  } pages[] = {{kHome, "home"}, {kFreebits, "freebits"}, {kUsers, "users"}, {kSaver, "screensaver"}, {kContact, "contact"}};
  for (const auto& p : pages)
    if (SetLink(*this, p.id, CRHyperLink::HP_TARGET, std::string(kHelpFinder) + p.page)) ++subclassed_;
  if (SetLink(*this, kMail, CRHyperLink::HP_SUPPORT_MAIL, "")) ++subclassed_;
}

}  // namespace deskprefs
