// Start-up, world start, tick and shutdown of the presentation player; what it shares with the
// desktop program runs in CTalvoApp.
#include "lumbrixapp.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include "common/menubase.h"
#include "corekit/limits.h"
#include "corekit/registry.h"
#include "corekit/talvoinfo.h"
#include "corekit/texthelp.h"
#include "envkit/installdirs.h"
#include "envkit/shortcuts.h"
#include "linkbox/linkbox.h"
#include "mainframe.h"
#include "platform/sys/paths.h"
#include "platform/ui/desktopowner.h"
#include "platform/ui/guihooks_qt.h"
#include "platform/ui/seams.h"
#include "playercommands.h"
#include "playermenus.h"
#include "pointerroutes.h"
#include "qthost.h"
#include "startchecks.h"
#include "startdata.h"
#include "startmessages.h"
#include "talvodoc.h"
#include "talvoview.h"
#include "windowplace.h"
#include "worldhost/display.h"
#include "worldhost/lifecycle.h"
#include "worldhost/messages.h"
#include "worldhost/modes.h"
#include "worldhost/tick.h"
#include "worldhost/worldfiles.h"

namespace {

constexpr int kWorldLoaded = 1;
constexpr int kInfoFatal = 8;
constexpr int kPresentationMode = 2;       // the engine runs a presentation disc's world
constexpr unsigned long kExitWaitMs = 2000;  // helper programs still ending let go of their files

QRect ScreenGeometry() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 640, 480);
}

}  // namespace

std::string LVExitQuestion(const std::string& tempFolder) {
  return "  Lumbrix creates temporary files in " + tempFolder +
         ".\n           You may want to delete them now.\n If you have saved your Lumbrix world it may need some\n"
         " of these files next time and may not work if they are deleted.\n     Do you want to delete the temporary "
         "files?\n\n[TIP: Rename/delete the world file if a saved world won't load]\n";
}

CLumbrixApp::CLumbrixApp(DKOptions opts) : CTalvoApp(std::move(opts)) { SetCommands(LVCommandMaps()); }

CLumbrixApp::~CLumbrixApp() = default;

bool CLumbrixApp::InitInstance() {
  // The menu base before anything else, so that no setting of the desktop is ever read or written.
  char base[RU_MAX_PATH + 1] = "";
  if (!common::SetMenuBaseFromProgram() || !RMUGetMenuBase(base)) {
    LVShowStartFailure(LVStartFailure::Installation);
    return false;
  }
  menuBase = base;
  platform::ui::InstallGuiHooks();
  envkitStarted = EnvkitInitialise() != 0;

  const std::string& argument = options.argument;
  if (argument.empty()) {
    LVShowStartFailure(LVStartFailure::NoArgument);
    return false;
  }
  if (argument.size() > RU_MAX_PATH) {  // refused, never cut to another file's name
    LVShowStartFailure(LVStartFailure::CommandLine);
    return false;
  }
  // A project that cannot be read leaves every field empty; the world check then stops the start.
  RMUReadProject(argument.c_str(), &project);
  const QRect place = LVWindowPlace(project, ScreenGeometry());
  std::string world;
  if (!LVStartData(project, argument, menuBase, place.width(), place.height(), &world)) {
    LVShowStartFailure(LVStartFailure::StartData);
    return false;
  }
  // The disc's bin and plugins, which the player starts programs and loads its driver and plug-ins from.
  if (const std::string refusal = DKProgramFolderRefusal("Lumbrix"); !refusal.empty()) {
    LVShowStartFailure(LVStartFailure::Installation, refusal);
    return false;
  }
  char strings[RU_MAX_PATH + 1] = "";
  if (RSGetLoadStringFile(strings)) stringsLoaded = RULoadStringInitialise(strings) != 0;
  if (RAPCheckInstallation() != 1) {
    LVShowStartFailure(LVStartFailure::Installation);
    return false;
  }

  AttachHostObjects();
  // Found beside a project named relative to the working folder, it is the file there.
  display->RDSetRWQFile(platform::sys::AbsolutePath(world).c_str());
  RAPSetControlTask(-1, "");
  RSSetNormalisationVariables();
  if (!StartChannel()) {
    TellChannelRefused(LVStartFailureCaption(LVStartFailure::Channel));
    return false;
  }
  // Undo files of an earlier run, only now that this start is the master: before, they may be the
  // files of a player (or desktop) that is starting or running.
  RSDeleteAllRUDFiles();

  const bool fullScreen = project.fullScreen != 0;
  if (!CreateWindows(fullScreen ? 0 : place.width(), fullScreen ? 0 : place.height())) {
    LVShowStartFailure(LVStartFailure::CommandLine);
    return false;
  }
  document->OnOpenDocument(argument);
  if (!fullScreen) {
    // A captioned window with a system menu and a minimise box, at the project's place.
    frame->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    frame->setGeometry(place);
  }
  frame->setWindowTitle(QString::fromStdString(project.title));
  frame->show();
  frame->activateWindow();  // the keyboard at start, with or without a window manager
  platform::ui::AnnounceDesktopWindow(*frame);
  AnnounceRunningWindow();
  AttachSplash();
  view->setFocus(Qt::ActiveWindowFocusReason);
  return true;
}

void CLumbrixApp::StartWorld() {
  FocusStart();
  RAPSetScreenSaverMode(kPresentationMode, display->RDGetRWQFile().c_str());
  if (RAPInit() != 1) return;
  RAPDisableDisplayChange(1);
  if (RAPLoadWorld() != 1) return;
  display->RDSetLoadType(kWorldLoaded);
  if (!view) {
    info->RISetInfoType(kInfoFatal);
    return;
  }
  RAPRunWorld();
  if (project.startupHints) RAPHintsAndTips(1);
  view->StartTimer();
}

int CLumbrixApp::AfterPickup() {
  viewFocus = true;
  return display ? display->RDSetFocusToCWin() : 0;
}

void CLumbrixApp::RightClick(int flags, int x, int y) {
  RAPSendToBack();
  ContextMenu(flags, x, y);
}

int CLumbrixApp::MenuForKind(int kind) const { return LVMenuForKind(kind); }

QMenu* CLumbrixApp::LoadPopup(int id, QWidget* parent) const { return LVLoadPopupMenu(id, parent); }

bool CLumbrixApp::MarkerPlace(int menu, int submenuIndex, int* firstPosition) const {
  return LVMarkerPlace(menu, submenuIndex, firstPosition);
}

int CLumbrixApp::ExitInstance() {
  EndStartedPrograms();  // before the wait that lets them go of their files
  if (HoldsChannel()) {
    // The files cleared here are the master's: the role is kept until they are gone and the exit
    // question is answered, so that a player or desktop started meanwhile cannot become master and
    // lose the files it begins to make.
    QThread::msleep(kExitWaitMs);
    RSDeleteAllTempFiles();
    DKTerminateUndoFiles();
    // An end asked for by a signal waits for nobody: the files stay, as the answer No keeps them.
    if (!EndedBySignal()) AskToDeleteTemporaryFiles();
    ReleaseChannel();
  }
  DeleteHostObjects();
  return ExitCode();
}

void CLumbrixApp::AskToDeleteTemporaryFiles() {
  // Without a display nobody could answer, and the box would wait for ever: the files stay, as the
  // answer No keeps them.
  if (!platform::ui::MessageBoxesReachUser()) return;
  char temp[RU_MAX_PATH + 1] = "";
  if (!RSGetTempDir(temp)) return;
  if (platform::ui::MessageBox(frame.get(), LVExitQuestion(temp), "Lumbrix", platform::ui::MB_YESNO) !=
      platform::ui::IDYES)
    return;
  RSDeleteAllRUDFiles();
  RSDeleteAllLumbrixTempFiles();
}
