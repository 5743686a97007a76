#include "runpage.h"

#include <QApplication>
#include <QCursor>

#include "actions.h"
#include "common/bmpwnd.h"
#include "common/installedprogram.h"
#include "corekit/limits.h"
#include "envkit/installdirs.h"
#include "desktopcontrol.h"
#include "platform/ui/seams.h"
#include "programs.h"
#include "record.h"
#include "worldspage.h"

namespace deskprefs {

using namespace platform::ui;

namespace {

constexpr const char* kStartCaption = "Starting Talvo";
constexpr const char* kStopCaption = "Stopping Talvo";

}  // namespace

CRSRun::CRSRun()
    : SetupPage(kTemplate, "Start / stop",
                {{Kind::Label, kWorld, ""},
                 {Kind::Custom, kPreview, "", 0, [](QWidget* parent) -> QWidget* {
                    auto* preview = new CRBmpWnd(parent);
                    preview->BWInitialise(nullptr);
                    preview->setMinimumSize(160, 120);
                    return preview;
                  }},
                 {Kind::Button, kStart, "Start Talvo"},
                 {Kind::Button, kStop, "Stop Talvo", SameLine},
                 {Kind::Check, kCloseOnStart, "close setup when Talvo starts ?  "},
                 {Kind::Label, kStatus, "Talvo status checked every few seconds"},
                 {Kind::Label, IDC_STATIC, "[OK closes this utility]"}}) {
  BindCheck(kCloseOnStart, closeOnStart_);
  OnCommand(kStart, [this] { Start(); });
  OnCommand(kStop, [this] { Stop(); });
  // The status ticks repeat for as long as the page shows (a single-shot timer is no longer active
  // by the time its tick arrives, so the tick would never probe); each wait step starts the next.
  wait_.setSingleShot(true);
  QObject::connect(&status_, &QTimer::timeout, this, [this] { StepStatus(); });
  QObject::connect(&wait_, &QTimer::timeout, this, [this] { StepWait(); });
}

CRSRun::~CRSRun() {
  if (Waiting()) QApplication::restoreOverrideCursor();
}

CRBmpWnd* CRSRun::Preview() const { return dynamic_cast<CRBmpWnd*>(Control(kPreview)); }

void CRSRun::OnSetActive() {
  // Shown, not stored: the record takes the world only when the user changes it on Worlds.
  const std::string world = ShownWorld();
  SetText(kWorld, world);
  const std::string snapshot = WorldCompanion(world, ".bmp");
  CRBmpWnd* preview = Preview();
  preview_ = preview && !snapshot.empty() && IsReadableFile(snapshot) && preview->BWMakeImageTools() &&
             preview->BWLoadBitmap(snapshot.c_str());
  if (preview) {
    preview->BWShowImage(preview_ ? 1 : 0);
    preview->update();
  }
  if (!State().keysRecorded) {
    State().keysRecorded = true;
    RecordUserKeys();
  }
  Enable(kStart, false);
  Enable(kStop, false);
  if (!Waiting()) status_.start(kStatusMs);
  UpdateData(false);
}

bool CRSRun::OnKillActive() {
  status_.stop();
  if (Waiting()) EndWait();
  return SetupPage::OnKillActive();
}

DesktopProbe CRSRun::Probe() {
  Enable(kStart, false);
  Enable(kStop, false);
  const DesktopProbe probe = ProbeDesktop();
  if (probe.answered) {
    Enable(kStop, probe.running);
    Enable(kStart, !probe.running);
  }
  return probe;
}

bool CRSRun::StepStatus() {
  if (!status_.isActive() || Waiting()) return false;
  status_.stop();
  Probe();
  status_.start(kStatusMs);
  return true;
}

void CRSRun::Start() {
  UpdateData(true);
  char bin[RU_MAX_PATH + 1];
  if (!RSGetBinDir(bin)) return Box(NoSettingsText(), kStartCaption);
  // The desktop reads the settings when it starts: it starts once they are stored.
  if (!ApplyNow()) return;
  switch (common::StartInstalledProgram("talvo", {})) {
    case common::ProgramStart::Started: break;
    case common::ProgramStart::Refused: return;  // told why
    case common::ProgramStart::NoInstall: return Box(NoSettingsText(), kStartCaption);
    case common::ProgramStart::Missing: return Box(kMissingProgramText, kStartCaption);
    case common::ProgramStart::Failed:
      return Box("Could not start Talvo. Please check disk space and memory.", kStartCaption);
  }
  if (closeOnStart_ && Wizard()) return Wizard()->PressOK();
  Enable(kStart, false);
  WaitFor(true);
}

void CRSRun::Stop() {
  const DesktopProbe probe = Probe();
  if (!probe.running || !AppliedBeforeTheEnd() || !AskDesktopToQuit(probe.pid)) return;
  WaitFor(false);
}

bool CRSRun::AppliedBeforeTheEnd() {
  const std::vector<std::string> changes = ChangesTheDesktopReadsAtItsEnd();
  if (changes.empty()) return true;
  std::string named;
  for (size_t i = 0; i < changes.size(); ++i)
    named += (i == 0 ? "" : i + 1 == changes.size() ? " and " : ", ") + changes[i];
  const bool one = changes.size() == 1;
  const std::string change = one ? "change" : "changes";
  const int answer = MessageBox(
      this,
      "Talvo reads " + named + " as it stops, and your " + (one ? "change to it is" : "changes to them are") +
          " not applied yet: stopped now, Talvo ends as the settings stood before.\n\nApply your " + change +
          " before Talvo stops?",
      kStopCaption, MB_ICONQUESTION,
      {{IDYES, "&Apply and stop"}, {IDNO, one ? "&Stop without it" : "&Stop without them"}, {IDCANCEL, "Cancel"}});
  if (answer == IDCANCEL) return false;
  return answer == IDNO || ApplyNow();
}

void CRSRun::WaitFor(bool running) {
  wantRunning_ = running;
  status_.stop();
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  Enable(kStart, false);
  Enable(kStop, false);
  waitStep_ = 0;
  wait_.start(kWaitMs);
  update();
}

bool CRSRun::StepWait() {
  if (!Waiting()) return false;
  wait_.stop();
  WaitStep();
  return true;
}

void CRSRun::WaitStep() {
  ++waitStep_;
  const DesktopProbe probe = Probe();
  if (!probe.answered || probe.running == wantRunning_ || waitStep_ >= kWaitProbes) return EndWait();
  Enable(kStart, false);
  Enable(kStop, false);
  wait_.start(kWaitMs);
  update();
}

void CRSRun::EndWait() {
  wait_.stop();
  waitStep_ = -1;
  QApplication::restoreOverrideCursor();
  if (isVisible()) status_.start(kStatusMs);
  update();
}

}  // namespace deskprefs
