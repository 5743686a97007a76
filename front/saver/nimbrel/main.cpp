// Nimbrel: the screen saver, an xscreensaver hack. It shows the world of the saver's settings in
// the daemon's window (--root), in a preview window (--window-id), over the whole screen (-s) or
// in a window of its own (-w), through the bridge idlebridge.dll; without a switch, or with -c,
// it starts the saver's settings program and waits for it.
#include <poll.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bridgeloader.h"
#include "corekit/guihooks.h"
#include "corekit/guihooks_qt.h"
#include "corekit/limits.h"
#include "envkit/installdirs.h"
#include "envkit/saversettings.h"
#include "platform/sys/commandline.h"
#include "platform/sys/process.h"
#include "platform/sys/programfolders.h"
#include "platform/ui/programstart.h"
#include "savercommand.h"
#include "saverhost.h"
#include "saverlock.h"
#include "saverwindow.h"
#include "stopsignals.h"

namespace {

constexpr int kFailed = 255;          // the old -1
constexpr int kNoInstallFolder = 6;
constexpr int kNoDisplay = 1;
constexpr unsigned kFloorMilliseconds = 10;  // a step every 0 ms would keep a core busy
constexpr int kMouseThreshold = 4;          // pixels (both directions added) before a move ends it
constexpr const char* kSettingsProgram = "nimbrelprefs";
constexpr const char* kWindowTitle = "Nimbrel screen saver preview";
// Test scripts and tests may name a descriptor that gets one byte per frame shown.
constexpr const char* kFrameFdVariable = "NIMBREL_FRAME_FD";

// The install folder's bin; "" when there is no install folder to be found.
std::string BinFolder() {
  char bin[RU_MAX_PATH + 1] = "";
  if (!RSGetBinDir(bin)) return {};
  std::error_code error;
  return std::filesystem::is_directory(bin, error) ? std::string(bin) : std::string();
}

int Configure(const SaverCommand& command, const char* saverName) {
  const std::string bin = BinFolder();
  if (bin.empty()) {
    std::fprintf(stderr, "Nimbrel: the install folder cannot be found\n");
    return kNoInstallFolder;
  }
  const std::string program = (std::filesystem::path(bin) / kSettingsProgram).string();
  platform::sys::LaunchError error = platform::sys::LaunchError::None;
  const int code = platform::sys::RunProgramAndWait(
      program, {std::to_string(command.hasWindow ? command.window : 0), saverName}, bin, &error);
  if (code < 0) {
    const std::string refusal = error == platform::sys::LaunchError::UnsafeFolder
                                    ? platform::sys::StartRefusal(program, bin)
                                    : std::string();
    std::fprintf(stderr, "Nimbrel: %s\n",
                 refusal.empty() ? (program + " cannot be started").c_str() : refusal.c_str());
    return kFailed;
  }
  return code;
}

// [JOC]'s leading digits in milliseconds, never below the floor.
unsigned StepInterval(const SSSetup& setup) {
  unsigned value = 0;
  for (const char* c = setup.stepInterval; std::isdigit(static_cast<unsigned char>(*c)); ++c)
    value = std::min(value * 10 + static_cast<unsigned>(*c - '0'), 3600000u);
  return std::max(value, kFloorMilliseconds);
}

// The saver's own text boxes and choices go unseen too: nobody is at the screen.
void AnswerUnseen() {
  RUGuiHooks hooks = RUGetGuiHooks();
  hooks.showMessage = [](const char* caption, const char* text) {
    std::fprintf(stderr, "Nimbrel: %s: %s\n", caption ? caption : "", text ? text : "");
  };
  hooks.showWarning = hooks.showMessage;
  hooks.chooseFilmOptions = [](int*) { return 0; };
  RUSetGuiHooks(&hooks);
}

void SignalFrame(void* fd) {
  const char byte = '.';
  [[maybe_unused]] ssize_t written = write(static_cast<int>(reinterpret_cast<intptr_t>(fd)), &byte, 1);
}

struct Target {
  int mode = RSS_MODE_RUN;
  bool inputEnds = false;   // full screen: keys, buttons and moves end it
  bool escapeEnds = false;  // a window of our own
};

// Opens the window the command names; exit code on failure (0 to go on).
int OpenWindow(const SaverCommand& command, const SSSetup& setup, CRSaverWindow& window, Target& target) {
  switch (command.run) {
    case SaverRun::Root: {
      uint32_t id = window.RootWindow();
      const char* daemon = std::getenv("XSCREENSAVER_WINDOW");
      if (daemon && *daemon && !ParseWindowId(daemon, &id)) {
        std::fprintf(stderr, "Nimbrel: XSCREENSAVER_WINDOW is no window id: %s\n", daemon);
        return kFailed;
      }
      if (!window.Adopt(id)) {
        std::fprintf(stderr, "Nimbrel: no window 0x%x\n", id);
        return kFailed;
      }
      return 0;
    }
    case SaverRun::Preview:
      if (!window.Adopt(command.window)) {
        std::fprintf(stderr, "Nimbrel: no window 0x%x\n", command.window);
        return kFailed;
      }
      target.mode = std::strcmp(setup.previewKind, "DYNAMIC") == 0 ? RSS_MODE_RUN : RSS_MODE_PICTURE;
      return 0;
    case SaverRun::FullScreen:
      if (!nimbrel::TakeFullScreenLock()) {
        std::fprintf(stderr, "Nimbrel: a saver is already showing\n");
        return -1;  // ends quietly
      }
      if (!window.CreateFullScreen()) return kFailed;
      window.HidePointer();
      target.inputEnds = true;
      return 0;
    case SaverRun::Windowed:
      if (!window.CreateWindowed(kWindowTitle)) return kFailed;
      target.escapeEnds = true;
      return 0;
    default:
      return kFailed;
  }
}

int Run(const SaverCommand& command, char* saverName) {
  SSSetup setup{};
  SSLoadCurrentSetup(saverName, &setup);
  if (!nimbrel::WatchStopSignals()) return kFailed;
  CRSaverWindow window;
  if (!window.Connect()) {
    std::fprintf(stderr, "Nimbrel: no X display\n");
    return kNoDisplay;
  }
  Target target;
  if (const int code = OpenWindow(command, setup, window, target)) return code < 0 ? 0 : code;

  CRSaverHost host(window);
  if (const char* fd = std::getenv(kFrameFdVariable); fd && std::isdigit(static_cast<unsigned char>(*fd)))
    host.OnFrame(SignalFrame, reinterpret_cast<void*>(static_cast<intptr_t>(std::atoi(fd))));
  int referenceX = 0, referenceY = 0;
  const bool hasReference = target.inputEnds && window.PointerAt(&referenceX, &referenceY);

  // Without an install folder or a bridge the window stays empty; the saver still ends as asked.
  CRBridgeLoader bridge;
  const std::string bin = BinFolder();
  const RSSOperationTable* ops = !bin.empty() && bridge.Load(bin) ? bridge.Operations() : nullptr;
  if (ops) ops->RSSInitialise(host.Table(), target.mode, saverName);

  using Clock = std::chrono::steady_clock;
  const auto interval = std::chrono::milliseconds(StepInterval(setup));
  auto next = Clock::now();
  int code = 0;
  for (;;) {
    const CRSaverWindow::Events events = window.TakeEvents();
    if (events.destroyed) break;
    if ((target.inputEnds && events.keyOrButton) || (target.escapeEnds && events.closeAsked)) break;
    if (hasReference && events.moved &&
        std::abs(events.pointerX - referenceX) + std::abs(events.pointerY - referenceY) > kMouseThreshold)
      break;
    if (host.ExitRequested(&code)) break;
    if (events.exposed || events.resized) {
      if (target.mode == RSS_MODE_PICTURE && ops) ops->RSSRunWorld();
      else window.Repaint();
    }
    auto now = Clock::now();
    if (target.mode == RSS_MODE_RUN && now >= next) {
      if (ops && window.Shown()) ops->RSSRunWorld();
      next = std::max(next + interval, Clock::now());
      now = Clock::now();
    }
    const bool ticking = target.mode == RSS_MODE_RUN;
    const int wait = ticking ? static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count()) : -1;
    pollfd fds[2] = {{nimbrel::StopSignalFd(), POLLIN, 0}, {window.Fd(), POLLIN, 0}};
    if (poll(fds, 2, std::max(wait, ticking ? 0 : -1)) > 0 && (fds[0].revents & POLLIN)) break;
  }
  // The daemon kills a hack that lingers: whatever the engine still does, a second is all it gets.
  alarm(1);
  if (ops) ops->RSSTerminate();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  platform::ui::StartQtProgram();
  const SaverCommand command = ParseSaverCommand(std::vector<std::string>(argv, argv + argc));
  char saverName[RU_MAX_PATH + 1] = "";
  std::snprintf(saverName, sizeof saverName, "%s", command.saverName.c_str());
  switch (command.run) {
    case SaverRun::Invalid:
      return platform::sys::SayUsage(
          "Nimbrel [--root [--window-id ID] | --window-id ID | -s | -w | -c [ID] | --configure] [--saver NAME]");
    case SaverRun::Password:
      std::fprintf(stderr, "Nimbrel: the desktop's screen locker sets and asks for the password\n");
      return kFailed;
    case SaverRun::Configure:
      return Configure(command, saverName[0] ? saverName : SS_DEFAULT_SAVER);
    default:
      break;
  }
  // Qt paints the engine's texts into pictures; it never opens a window of its own here.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  platform::ui::InstallGuiHooks();
  AnswerUnseen();
  return Run(command, saverName);
}
