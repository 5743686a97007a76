// Start-up and shutdown of the desktop program.
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "channelproblem.h"
#include "corekit/limits.h"
#include "corekit/registry.h"
#include "corekit/sound.h"
#include "corekit/splash.h"
#include "corekit/splashlayer.h"
#include "corekit/talvoinfo.h"
#include "corekit/texthelp.h"
#include "envkit/installdirs.h"
#include "envkit/shortcuts.h"
#include "exitsignals.h"
#include "keyboardkeeper.h"
#include "linkbox/linkbox.h"
#include "mainframe.h"
#include "platform/sys/commandline.h"
#include "platform/ui/desktopowner.h"
#include "platform/ui/guihooks_qt.h"
#include "platform/ui/seams.h"
#include "pointerroutes.h"
#include "qthost.h"
#include "startchecks.h"
#include "talvoapp.h"
#include "talvodoc.h"
#include "talvoview.h"
#include "telluser.h"
#include "worldargument.h"
#include "worldhost/display.h"
#include "worldhost/hostobjects.h"
#include "worldhost/lifecycle.h"
#include "worldhost/messages.h"
#include "worldhost/tick.h"

namespace {

CTalvoApp* g_app = nullptr;

constexpr int kMsgCommandLineFailed = 10005;
constexpr unsigned int kMsgWorldRunning = 120;  // "A world is already running."
constexpr int kFailedStartExitCode = 1;
constexpr int kSplashDefaultString = 13;  // "TALVO 3D" of the program's strings
// The render driver's display lists make many mid-sized allocations and frees each frame; with
// glibc's adaptive trim threshold a new process gives that memory back and asks for it again for
// its first frames, which are then about ten times slower.
constexpr int kTrimThreshold = 64 * 1024 * 1024;

bool ParseSize(const char* text, int* width, int* height) {
  int w = 0, h = 0;
  char tail = 0;
  if (std::sscanf(text, "%dx%d%c", &w, &h, &tail) != 2 || w < 1 || h < 1 || w > 16384 || h > 16384) return false;
  *width = w;
  *height = h;
  return true;
}

// A load's progress step (the splash painted): an exit asked for meanwhile ends the program here,
// since the event loop does not run before the load is over.
void EndIfAskedDuringLoad() {
  if (!DKExitSignals::Pending()) return;
  if (CTalvoApp* app = CTalvoApp::Instance()) app->EndDuringLoad();
}

}  // namespace

// Another desktop (or the presentation player) holds the channel, or there is no channel to hold:
// say why nothing opens. The holder may not have named itself in the channel yet.
void CTalvoApp::TellChannelRefused(const std::string& caption) {
  if (!ChannelOpened()) {
    DKTellUser(nullptr, DKChannelProblem(), caption.empty() ? "TALVO" : caption,
               platform::ui::MB_OK | platform::ui::MB_ICONSTOP);
    return;
  }
  info->RISetInfoMessage(kMsgWorldRunning);
  std::string running;
  info->RIGetInfoText(running);
  DKTellUser(nullptr, running, caption.empty() ? "TALVO Message" : caption,
             platform::ui::MB_OK | platform::ui::MB_ICONINFORMATION);
}

// The channel's block: "linkbox.dll", or the user's "SharedMemory" setting when it is set.
void CTalvoApp::ChannelName(char* name) {
  RUSafeStrncpy(name, "linkbox.dll", RU_MAX_PATH);
  char setting[RU_MAX_PATH + 1] = "";
  if (RUGetRegSharedMemory(setting) && setting[0]) RUSafeStrncpy(name, setting, RU_MAX_PATH);
}

bool DKParseOptions(int argc, char** argv, DKOptions* out, std::string* error) {
  bool haveArgument = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--window" && i + 1 < argc) {
      if (!ParseSize(argv[++i], &out->windowWidth, &out->windowHeight)) {
        *error = "--window takes WIDTHxHEIGHT, for example 800x600";
        return false;
      }
    } else if (platform::sys::IsOption(arg) || haveArgument) {
      return false;
    } else {
      out->argument = arg;
      haveArgument = true;
    }
  }
  return true;
}

CTalvoApp::CTalvoApp(DKOptions opts) : options(std::move(opts)) {
  g_app = this;
  // The program ends by its own shutdown only. The full-screen main window is a tool window, which
  // Qt does not count, so closing any other window (a message box) would otherwise end it.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  idlePump.setSingleShot(true);
  idlePump.setInterval(0);
  connect(&idlePump, &QTimer::timeout, this, [this] {
    if (OnIdle(idleCount++)) {
      // A tick that left the screen as it was waits one refresh of the screen for the next: a
      // world at rest does not spin the processor, and one that moves ticks as fast as it draws.
      idlePump.start(idleTickShowedNothing ? RestingTickInterval() : 0);
    } else {
      idlePumping = false;
    }
  });
  joystickCapture.setInterval(kJoystickCaptureMs);
  connect(&joystickCapture, &QTimer::timeout, this, &CTalvoApp::PollJoystickButtons);
}

CTalvoApp::~CTalvoApp() {
  if (eventFilterInstalled) qApp->removeEventFilter(this);
  if (g_app == this) g_app = nullptr;
}

CTalvoApp* CTalvoApp::Instance() { return g_app; }

bool CTalvoApp::InitInstance() {
  platform::ui::InstallGuiHooks();
  if (!DKSettingsStoresUsable()) return false;
  envkitStarted = EnvkitInitialise() != 0;
  char strings[RU_MAX_PATH + 1] = "";
  if (RSGetLoadStringFile(strings)) stringsLoaded = RULoadStringInitialise(strings) != 0;
  if (!DKProgramFoldersClosed() || !DKInstallationWhole() || RAPCheckInstallation() != 1) return false;

  AttachHostObjects();
  RAPSetControlTask(-1, "");
  // The render library: the user's choice, else the install's; only when neither is set does the
  // user get "DirectX".
  char library[RU_MAX_PATH + 1] = "";
  if (!RUGetRegGraphicsInEffect(library)) RUSetRegGraphics("DirectX");
  RSSetNormalisationVariables();
  if (!StartChannel()) {
    TellChannelRefused();
    return false;
  }
  // Leftovers of earlier runs, only now that this start is the master: before, they may be the
  // files of a master that is starting or running.
  RSDeleteAllTempFiles();
  RSDeleteAllRUDFiles();

  if (!CreateWindows(options.windowWidth, options.windowHeight)) {
    RAPSimpleMesg(kMsgCommandLineFailed);
    return false;
  }
  // The framework's first document: an open request for a named file, else a new document.
  if (options.argument.empty()) document->DeleteContents();
  else document->OnOpenDocument(options.argument);

  const DKWorldArgument world = DKSplitWorldArgument(options.argument);
  if (world.hasCommand) display->RDSetExternalCommand(world.command.c_str());
  const std::string usable = DKUsableWorld(world.world);
  display->RDSetRWQFile(usable.c_str());

  frame->show();
  // Asked for, not waited for: without a window manager nobody else hands the window the keyboard.
  frame->activateWindow();
  platform::ui::AnnounceDesktopWindow(*frame);  // the helpers' windows stand over it
  AnnounceRunningWindow();
  AttachSplash();
  SeedLoadSplash(usable);
  view->setFocus(Qt::ActiveWindowFocusReason);
  return true;
}

// The window's first frames show the load to come as its progress will: the world's name (the
// splash's own text while the engine is still to choose the default world) and an empty bar.
void CTalvoApp::SeedLoadSplash(const std::string& world) {
  char name[RU_MAX_PATH + 1] = "";
  if (world.empty()) RULoadString(kSplashDefaultString, name, sizeof name);
  else RUSafeStrncpy(name, std::filesystem::path(world).filename().c_str(), RU_MAX_PATH);
  RAPSeedSplash(name, 0);
}

void CTalvoApp::AttachHostObjects() {
  info = new CTalvoInfo;
  RAPAttachInfoObject(info);
  RAPInfoLoad();
  display = new CRDisplay;
  display->RDInitialise();
  RAPAttachDisplayObject(display);
  display->RDSetHInstance(this);
  sound = new CRSound;
  sound->SOInitialise();
  RAPAttachSoundObject(sound);
}

bool CTalvoApp::CreateWindows(int width, int height) {
  frame = std::make_unique<CMainFrame>(width, height, this);
  view = frame->View();
  document = std::make_unique<CTalvoDoc>(this);
  host = std::make_unique<CRQtHost>([this](int code) { Quit(code); });
  host->Install(frame.get(), view);
  platform::ui::SetDefaultOwner(frame.get());
  return view && view->RenderWindow();
}

void CTalvoApp::AnnounceRunningWindow() {
  display->RDSetActiveWin(view->RenderWindow());
  // Other programs see the desktop running by its process id in the channel's header.
  SMSetRunningWindow(static_cast<int>(getpid()));
  display->RDSetMainCWin(frame.get());
}

// The last steps of start-up: the title tips' setting read, the splash painter made.
void CTalvoApp::AttachSplash() {
  titleTips.ReadSetting();
  splash = new CRSplash;
  splash->SPInitialise();
  splash->SPSetHwnd(frame.get());
  splash->SPSetDisplayMode(0);
  splash->SPEnable(1);
  RAPAttachSplashObject(splash);
}

void DKKeepFreedMemory() { mallopt(M_TRIM_THRESHOLD, kTrimThreshold); }

bool CTalvoApp::StartChannel() {
  char name[RU_MAX_PATH + 1];
  ChannelName(name);
  const int opened = SMOpen(name);
  channelOpened = opened == 1 || opened == 2;
  if (!SMReserveMaster()) {
    SMClose();
    return false;
  }
  masterHeld = true;
  if (opened == 1) return SMFreeAllSlots() != 0;
  SMRecountPending();
  return true;
}

void CTalvoApp::NoticesOutliveTheEnd() {
  if (host) host->NoticesOutliveTheEnd();
}

// A notice kept after a fatal end, or one the end's save started (a picture not written), is for the
// user to read; where no window reaches a user (no display) nobody could close it, and it would run
// for ever.
void CTalvoApp::EndStartedPrograms() {
  using Kept = CRQtHost::Kept;
  if (host)
    host->EndStartedPrograms(!platform::ui::MessageBoxesReachUser() ? Kept::Nothing
                             : endingFatally                        ? Kept::Notices
                                                                    : Kept::NoticesOfTheEnd);
}

int CTalvoApp::ExitInstance() {
  EndStartedPrograms();
  if (masterHeld) {
    // The undo files are this desktop's own; a start that never held the channel leaves the
    // running desktop's alone. The role is given back only once they are gone.
    DKTerminateUndoFiles();
    ReleaseChannel();
  }
  DeleteHostObjects();
  return exitCode;
}

void CTalvoApp::ReleaseChannel() {
  if (!masterHeld) return;
  SMReleaseMaster();
  SMNoOp();
  SMClose();
  masterHeld = false;
}

void CTalvoApp::DeleteHostObjects() {
  titleTips.Destroy();
  if (host) host->Forget();
  if (sound) {
    RAPDetachSoundObject();
    delete sound;
    sound = nullptr;
  }
  if (splash) {
    RAPDetachSplashObject();
    delete splash;
    splash = nullptr;
  }
  if (info) {
    info->RISetComment("The desktop program has ended.");
    info->RIFlushInfoMessage("XM99: Logging system closed. ");
    RAPDetachInfoObject();
    delete info;
    info = nullptr;
  }
  if (display) {
    RAPDetachDisplayObject();
    delete display;
    display = nullptr;
  }
  view = nullptr;
  frame.reset();
  host.reset();
  platform::media::CloseJoysticks();
  if (stringsLoaded) RULoadStringTerminate();
  stringsLoaded = false;
  if (envkitStarted) EnvkitTerminate();
  envkitStarted = false;
}

int CTalvoApp::Run() {
  DKExitSignals exitSignals(
      [this] {
        endedBySignal = true;
        if (frame) frame->close();
        else Quit(0);
      },
      [this] { return inMainLoop; },
      [this](const DKUnansweredBox& box) { DKTellUnanswered(info, DKExitSignals::Received(), box.title, box.text); });
  platform::ui::SplashLayer::SetPaintedHook(&EndIfAskedDuringLoad);
  if (!InitInstance()) {
    ExitInstance();
    return kFailedStartExitCode;
  }
  const DKKeyboardKeeper keyboardKeeper(frame.get());
  StartIdleCalls();
  if (!quitting) {
    inMainLoop = true;
    exitCode = QApplication::exec();
    inMainLoop = false;
  }
  // Ended by the engine rather than by closing the window: the view's and document's ends still run.
  if (frame) frame->CloseDocument();
  return ExitInstance();
}

void CTalvoApp::Quit(int code) {
  if (!quitting) exitCode = code;
  quitting = true;
  // Outside the main loop (still starting, or already ending) there is nothing to leave; asking Qt
  // anyway would end every modal loop that runs afterwards at once.
  if (inMainLoop) QCoreApplication::exit(exitCode);
}

// The world is not whole while it loads or unloads, so nothing is saved: the channel is given
// back and the process ends.
void CTalvoApp::EndDuringLoad() {
  ReleaseChannel();
  EndProcessNow(0);
}

void CTalvoApp::EndProcessNow(int code) {
  std::fflush(nullptr);
  ::_exit(code);
}
