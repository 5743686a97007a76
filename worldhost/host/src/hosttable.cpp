/*
 * Keeps the one host table of the process, through which the engine reaches its host. It starts
 * with stubs that do nothing, and RHSetHostTable fills each gap in a given table with a stub or a
 * related entry, so that callers may call an entry without testing it for null. Frames of a view
 * prepared with RHPresentViewFrames go through ToHost to the host installed when the frame
 * arrives.
 */
#include "worldhost/hosttable.h"

#include "platform/gl/drawing.h"

namespace {

// Without a host: nothing can be shown, asked or started.
int NoSize(void*, RHView, int*, int*) { return 0; }
int NoMode(void*, int*, int*, int*) { return 0; }
int NoFrame(void*, RHView, const RHFrame&) { return 0; }
int NoCursor(void*, int) { return 0; }
int NoPoint(void*, RHView, int, int) { return 0; }
int NoWindow(void*, void*) { return 0; }
int NoScreenPoint(void*, RHView, int*, int*) { return 0; }
// Cancel instead of 0, so that a question nobody can see counts as refused.
int CancelBox(void*, void*, const char*, const char*, int) { return RH_ANSWER_CANCEL; }
int NoTimer(void*, unsigned int) { return 0; }
void NoExit(void*, int) {}
int NoStart(void*, const char* const*, const char*) { return 0; }
int NoString(void*, int, char*, int) { return 0; }
int NoWallpaper(void*, const char*) { return 0; }
int NoHelper(void*, const char* const*, const char*) { return 0; }
int NoHandle(void*, int) { return 0; }

// Stubs are shared where the signatures agree, as NoPoint is for warpPointer and pointInView. The
// initialisers must stand in the order in which RHHostTable declares its members.
const RHHostTable kNoHost = {.context = nullptr,
                             .clientSize = NoSize,
                             .screenMode = NoMode,
                             .presentFrame = NoFrame,
                             .showCursor = NoCursor,
                             .warpPointer = NoPoint,
                             .pointInView = NoPoint,
                             .focusWindow = NoWindow,
                             .windowToScreen = NoScreenPoint,
                             .messageBox = CancelBox,
                             .setTimerInterval = NoTimer,
                             .requestExit = NoExit,
                             .sendToBack = NoWindow,
                             .startProgram = NoStart,
                             .loadString = NoString,
                             .setWallpaper = NoWallpaper,
                             .startHelper = NoHelper,
                             .helperRunning = NoHandle,
                             .startSessionWindow = NoStart};
RHHostTable g_host = kNoHost;

// All three arguments must have the same function pointer type, so an entry paired with a fallback
// of another signature does not compile.
template <typename F>
void Take(F& member, F given, F fallback) {
  member = given ? given : fallback;
}

// Reads g_host for each frame instead of remembering a host. The pixels are handed on by pointer,
// not copied, and the host's answer is dropped.
void ToHost(void*, platform::gl::View* view, const platform::gl::ViewFrame& frame) {
  RHFrame out;
  out.width = frame.width;
  out.height = frame.height;
  out.stride = frame.stride;
  out.pixels = frame.pixels;
  g_host.presentFrame(g_host.context, view, out);
}

}  // namespace

const char* RHCursorName(int cursor) {
  switch (cursor) {
    case RH_CURSOR_DESIGN: return "DESIGN_CURSOR";
    case RH_CURSOR_SELECT: return "DES_SELECT_CURSOR";
    case RH_CURSOR_TRACKING: return "TRACKING_CURSOR";
    case RH_CURSOR_DESTRACKING: return "DES_TRACKING_CURSOR";
    case RH_CURSOR_LAUNCH: return "LAUNCH_CURSOR";
    case RH_CURSOR_DESLAUNCH: return "DES_LAUNCH_CURSOR";
    case RH_CURSOR_EXTRUDER: return "EXTRUDER_CURSOR";
    case RH_CURSOR_COMPOSE: return "COMPOSE_CURSOR";
    case RH_CURSOR_ERROR2: return "ERROR_2_CURSOR";
    case RH_CURSOR_RECORDER: return "RECORDER_CURSOR";
    case RH_CURSOR_LUMBRIX: return "LUMBRIX_CURSOR";
    case RH_CURSOR_ERROR1: return "ERROR_1_CURSOR";
    // RH_CURSOR_ARROW has no case of its own, so callers must expect a null name for it as for an
    // unknown number.
    default: return nullptr;
  }
}

void RHSetHostTable(const RHHostTable* table) {
  // A null table brings back the stubs and drops the context with them, so nothing still points to
  // the former host.
  if (!table) {
    g_host = kNoHost;
    return;
  }
  g_host.context = table->context;
  Take(g_host.clientSize, table->clientSize, kNoHost.clientSize);
  Take(g_host.screenMode, table->screenMode, kNoHost.screenMode);
  Take(g_host.presentFrame, table->presentFrame, kNoHost.presentFrame);
  Take(g_host.showCursor, table->showCursor, kNoHost.showCursor);
  Take(g_host.warpPointer, table->warpPointer, kNoHost.warpPointer);
  Take(g_host.pointInView, table->pointInView, kNoHost.pointInView);
  Take(g_host.focusWindow, table->focusWindow, kNoHost.focusWindow);
  Take(g_host.windowToScreen, table->windowToScreen, kNoHost.windowToScreen);
  Take(g_host.messageBox, table->messageBox, kNoHost.messageBox);
  Take(g_host.setTimerInterval, table->setTimerInterval, kNoHost.setTimerInterval);
  Take(g_host.requestExit, table->requestExit, kNoHost.requestExit);
  Take(g_host.sendToBack, table->sendToBack, kNoHost.sendToBack);
  Take(g_host.startProgram, table->startProgram, kNoHost.startProgram);
  Take(g_host.loadString, table->loadString, kNoHost.loadString);
  Take(g_host.setWallpaper, table->setWallpaper, kNoHost.setWallpaper);
  Take(g_host.startHelper, table->startHelper, kNoHost.startHelper);
  Take(g_host.helperRunning, table->helperRunning, kNoHost.helperRunning);
  // Must come after startProgram is taken, since its fallback is the entry just installed and not
  // the stub. A host that gives only startProgram gets its session windows there too; with
  // neither, NoStart answers 0.
  Take(g_host.startSessionWindow, table->startSessionWindow, g_host.startProgram);
}

// The reference is to the live table: a later RHSetHostTable shows through it.
const RHHostTable& RHGetHostTable() { return g_host; }

// May be called before a host is installed, because ToHost looks the host up later. It needs no
// context of its own, hence the null.
int RHPresentViewFrames(RHView view) {
  if (!view) return 0;
  platform::gl::SetViewPresenter(view, ToHost, nullptr);
  return 1;
}
