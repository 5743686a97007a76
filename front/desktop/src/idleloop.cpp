// The program's heartbeat: the first idle call starts the world; from then on the view's timer or,
// with a timer interval of 0, the idle calls run one tick at a time.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <string>
#include <vector>

#include "corekit/limits.h"
#include "corekit/splash.h"
#include "corekit/splashlayer.h"
#include "corekit/talvoinfo.h"
#include "envkit/installdirs.h"
#include "fatalend.h"
#include "mainframe.h"
#include "platform/ui/ids.h"
#include "platform/ui/seams.h"
#include "pointerroutes.h"
#include "talvoapp.h"
#include "talvoview.h"
#include "telluser.h"
#include "worldhost/display.h"
#include "worldhost/lifecycle.h"
#include "worldhost/messages.h"
#include "worldhost/modes.h"
#include "worldhost/tick.h"
#include "worldhost/worldfiles.h"
#include "worldargument.h"

namespace {

constexpr int kInfoShown = 2;     // shown in a notice
constexpr int kInfoFatal = 8;     // shown, then the program ends
constexpr int kInfoEndNow = 9;    // the statement that ends the program
constexpr int kWorldLoaded = 1;   // the display record's load type
constexpr int kDefaultRefreshMs = 16;  // a screen that does not say its rate: 60 a second

}  // namespace

// The message is taken before the engine ends, and told after it: no tick and no idle call runs
// while the box waits for the user's OK, and no world is left to run.
void CTalvoApp::EndFatally() {
  endingFatally = true;
  const std::string told = info ? DKTakePendingMessage(*info).Told() : std::string();
  if (splash) splash->SPEnable(0);
  RAPTerminate();
  // The load's panel ("Loading ...") would stand behind the box as if the load went on.
  platform::ui::SplashLayer::Remove(frame.get());
  const bool offered = !fatalAdvice.shipped.empty();
  if ((!told.empty() || !fatalAdvice.text.empty()) && DKTellFatalEnd(frame.get(), told, fatalAdvice.text, offered) &&
      offered) {
    const std::string failed = DKPutShippedWorldBack(fatalAdvice);
    if (failed.empty())
      DKTellOnStderr("The shipped world is in place of " + fatalAdvice.world + "; the damaged one is kept as " +
                     fatalAdvice.keptAs + ".");
    else
      DKTellUser(frame.get(), "The shipped world could not be put in place: " + failed + ".", "TALVO Message",
                 platform::ui::MB_OK | platform::ui::MB_ICONSTOP);
  }
  Quit(kDKFatalExitCode);
}

// The catalogue read as an idle call reads it: a fatal message ends the program, type 9 ends the
// process at once, any other is shown. False when nothing was pending.
bool CTalvoApp::TookPendingInfo() {
  int type = 0;
  if (info) info->RIGetInfoType(&type);
  if (!info || type == kInfoFatal) {
    EndFatally();
    return true;
  }
  if (type == kInfoEndNow && EndsAtOnceOnInfoType9()) {
    if (splash) splash->SPEnable(0);
    RAPTerminate();
    Quit(kDKFatalExitCode);
    EndProcessNow(0);
  }
  if (type == 0) return false;
  RAPCheckError();
  return true;
}

int CTalvoApp::OnIdle(long count) {
  idleTickShowedNothing = false;
  // The framework's own idle work takes the first call.
  if (count == 0) return 1;
  // Once the program is ending the world is gone; an idle call still due in this pass of the event
  // loop, or in the fatal end's box, has nothing to run.
  if (quitting || endingFatally) return 0;
  if (TookPendingInfo()) return 0;
  if (!display) return 0;

  if (!display->RDIsReadyForGraphics()) {
    // The world loads here, and the event loop waits for the load; a window that a window manager
    // maps in its own time would stay black for the whole load, its splash unseen. So the start
    // waits until the window is on the screen: its expose event, or the wait's timer, starts the
    // idle calls again.
    if (!WindowOnScreen()) return 0;
    // The world's start; never tried again, whatever happens.
    display->RDSetReadyForGraphics(1);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StartWorld();
    QApplication::restoreOverrideCursor();
    // What the start left in the catalogue (why it failed) is read now, not at the next idle call:
    // a repaint before that finds no world and clears the information type, and the tick that
    // follows would say only that there is no world to run.
    return TookPendingInfo() ? 0 : 1;
  }
  if (!view || !view->IdleGateAllowsTick()) return 0;
  const int shown = view->FramesShown();
  const int result = RunTick();
  idleTickShowedNothing = view && view->FramesShown() == shown;
  return result;
}

bool CTalvoApp::WorldToCome() const { return display && !display->RDIsReadyForGraphics(); }

int CTalvoApp::ViewPicturesShown() const { return view ? view->FramesShown() : 0; }

int CTalvoApp::RestingTickInterval() const {
  const QScreen* screen = frame && frame->screen() ? frame->screen() : QGuiApplication::primaryScreen();
  const double rate = screen ? screen->refreshRate() : 0;
  return rate >= 1 ? std::max(1, static_cast<int>(1000 / rate)) : kDefaultRefreshMs;
}

void CTalvoApp::StartWorld() {
  FocusStart();
  if (RAPInit() != 1) return;
  RAPSendToBack();
  if (!LoadStartWorld()) return;
  display->RDSetLoadType(kWorldLoaded);
  if (!view) {
    info->RISetInfoType(kInfoFatal);
    return;
  }
  view->StartTimer();
  RAPRunWorld();
  RAPSendToBack();
  RAPHintsAndTips(0);
}

// The world to start on: the one the command line named, else the user's desktop world, else the
// install's default, as the engine chooses. One that cannot be loaded (a damaged file, say) is left
// as it was: the next of them starts in a fresh engine under its own name, so that no save goes to
// the damaged file unless the user saves there. Each one that failed is named in a notice with its
// cause once the next has loaded, which the notice names. The last one failing stays fatal, and
// the end says how to put the install's shipped default world back, or offers to.
bool CTalvoApp::LoadStartWorld() {
  const std::string named = display->RDGetRWQFile();
  std::string desktop;
  char installed[RU_MAX_PATH + 1] = "";
  RSGetUserDesktop(&desktop);
  RSGetDefaultWorld(installed);
  const std::vector<std::string> worlds = DKStartWorlds(named, desktop, installed);
  std::vector<DKStartFailure> failed;
  bool loaded = RAPLoadWorld() == 1;
  bool engineFailed = false;  // the engine's own failure, not a world's: no world is to blame
  for (std::size_t next = 1; !loaded && next < worlds.size(); ++next) {
    const DKPendingMessage why = DKTakePendingMessage(*info);
    failed.push_back({worlds[next - 1], why.text, why.comment});
    display->RDSetRWQFile(worlds[next].c_str());
    RAPTerminate();
    if (RAPInit() != 1) {
      engineFailed = true;
      break;
    }
    loaded = RAPLoadWorld() == 1;
  }
  const std::string opened = loaded ? display->RDGetRWQFile() : std::string();
  // What the load of the world that starts said (a figure it left out, say) is shown now: the
  // notices below, and the world's first step, start the catalogue afresh.
  int said = 0;
  if (loaded && info->RIGetInfoType(&said) && said == kInfoShown) RAPCheckError();
  // The notices leave the catalogue empty; a failure that ends the start stays pending.
  const DKPendingMessage last = loaded ? DKPendingMessage{} : DKTakePendingMessage(*info);
  // A name on the command line that is no world the desktop opens: said, with the world it opened.
  const std::string argument = DKSplitWorldArgument(options.argument).world;
  if (const std::string passed = DKPassedOverText(argument); loaded && !passed.empty())
    failed.insert(failed.begin(), {"", passed, argument});
  for (const DKStartFailure& failure : failed) {
    const std::string first = DKNotStartedText(failure, opened, installed);
    RAPShowNotice(first.c_str(), DKNotStartedDetail(failure).c_str(), RAP_NOTICE_UNTIL_CLOSED);
  }
  if (!loaded) {
    DKPutBackPendingMessage(*info, last);
    // Not loaded and the engine went on: every world was tried, the last one too.
    if (!engineFailed && installed[0]) fatalAdvice = DKRestoreHint(installed, platform::ui::MessageBoxesReachUser());
  }
  return loaded;
}

int CTalvoApp::AfterPickup() {
  viewFocus = true;
  return 1;
}

int CTalvoApp::RunTick() {
  if (quitting || endingFatally) return 0;  // a timer tick due while the window closes
  int result = 1;
  if (DKReloadForDisplayChange()) {
    RAPSendBPPMesg(1);
  } else if (DKProcessPickup()) {
    result = AfterPickup();
  } else if (int pending = 0; info && info->RIGetInfoType(&pending) && pending == kInfoShown) {
    // A failure that an answer left (a file chosen in the Save As box that did not take the
    // world): shown below, before the world's run takes its type back.
  } else if (!RAPIsWorldActive() || !RAPRunWorld()) {
    result = 0;
  } else if (RAPRunControlTasks()) {
    result = 1;
  } else if (viewFocus) {
    PollKeysAndJoystick();
    RAPCheckForInputPlayback();
    if (titleTips.Gate()) titleTips.Update(frame.get(), view);
  }

  int type = 0;
  if (info) info->RIGetInfoType(&type);
  if (type == kInfoFatal) {
    EndFatally();
    return 0;
  }
  if (type != 0) {
    RAPCheckError();
    return 0;
  }
  return result;
}

// Idle calls run when the event queue has run empty after a message, as long as each asks for
// another; a message (input, a timer, a window event) starts them again.
void CTalvoApp::ResumeIdle() {
  if (idlePumping || !messageSeen) return;
  messageSeen = false;
  idleCount = 0;
  idlePumping = true;
  idlePump.start();
}

void CTalvoApp::StartIdleCalls() {
  if (eventFilterInstalled) return;
  qApp->installEventFilter(this);
  eventFilterInstalled = true;
  connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
          &CTalvoApp::ResumeIdle);
}

bool CTalvoApp::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Timer:
      if (watched != &idlePump) messageSeen = true;
      break;
    case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::Wheel:
    case QEvent::FocusIn: case QEvent::FocusOut: case QEvent::Drop: case QEvent::Close:
    case QEvent::WindowActivate: case QEvent::WindowDeactivate: case QEvent::Expose: case QEvent::Resize:
    case QEvent::Show: case QEvent::SockAct: case QEvent::MetaCall:
      messageSeen = true;
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
