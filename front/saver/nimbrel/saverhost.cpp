/*
 * Answers the engine's calls through a table of plain functions; those that need the host get it
 * back from the context pointer. Size, screen mode, frames and the point test are served from the
 * window, while the rest is refused, acknowledged without effect or written to standard error. An
 * exit request is only recorded: the saver's loop asks for it and ends the run itself.
 */
#include "saverhost.h"

#include <cstdio>

#include "saverwindow.h"

struct CRSaverHostOps {
  static CRSaverHost* Self(void* context) { return static_cast<CRSaverHost*>(context); }

  static int ClientSize(void* context, RHView, int* width, int* height) {
    const CRSaverWindow& window = Self(context)->window;
    // A window without an area is reported as a failure and leaves the outputs unwritten.
    if (!width || !height || window.Width() < 1 || window.Height() < 1) return 0;
    *width = window.Width();
    *height = window.Height();
    return 1;
  }
  static int ScreenMode(void* context, int* width, int* height, int* bitsPerPixel) {
    if (!width || !height || !bitsPerPixel) return 0;
    Self(context)->window.ScreenMode(width, height, bitsPerPixel);
    return *width > 0 ? 1 : 0;
  }
  static int PresentFrame(void* context, RHView, const RHFrame& frame) {
    CRSaverHost* self = Self(context);
    if (!self->window.Paint(frame.pixels, frame.width, frame.height, frame.stride)) return 0;
    // Called only after Paint has succeeded, so a refused frame signals nobody.
    if (self->frameCallback) self->frameCallback(self->frameUser);
    return 1;
  }
  // The pointer stays as the saver's window has it (hidden over a full-screen saver).
  static int ShowCursor(void*, int) { return 1; }
  static int WarpPointer(void*, RHView, int, int) { return 0; }
  static int PointInView(void* context, RHView, int x, int y) {
    const CRSaverWindow& window = Self(context)->window;
    // The far edges are outside: in a window 100 wide, x 99 is in it and x 100 is not.
    return x >= 0 && y >= 0 && x < window.Width() && y < window.Height() ? 1 : 0;
  }
  static int FocusWindow(void*, void*) { return 0; }
  static int WindowToScreen(void*, RHView, int*, int*) { return 0; }
  static int MessageBox(void*, void*, const char* text, const char* caption, int style) {
    std::fprintf(stderr, "Nimbrel: %s%s%s\n", caption && *caption ? caption : "", caption && *caption ? ": " : "",
                 text ? text : "");
    return CRSaverHost::UnseenAnswer(style);
  }
  static int SetTimerInterval(void*, unsigned int) { return 1; }  // the saver's own interval stands
  static void RequestExit(void* context, int code) {
    Self(context)->exitRequested = true;
    Self(context)->exitCode = code;
  }
  static int SendToBack(void*, void*) { return 1; }
  // Serves three entries of the table (programs, helpers and the session window); the name goes to
  // standard error and nothing runs.
  static int StartProgram(void*, const char* const* argv, const char*) {
    std::fprintf(stderr, "Nimbrel: not started while the saver runs: %s\n", argv && argv[0] ? argv[0] : "");
    return 0;
  }
  static int LoadString(void*, int, char*, int) { return 0; }
  static int SetWallpaper(void*, const char*) { return 0; }
  static int HelperRunning(void*, int) { return 0; }
};

CRSaverHost::CRSaverHost(CRSaverWindow& shown) : window(shown) {
  // The context is this object's address, so the host must stay in place while the engine holds
  // the table. Designated initialisers must follow the order of the struct's fields.
  table = {.context = this,
           .clientSize = CRSaverHostOps::ClientSize,
           .screenMode = CRSaverHostOps::ScreenMode,
           .presentFrame = CRSaverHostOps::PresentFrame,
           .showCursor = CRSaverHostOps::ShowCursor,
           .warpPointer = CRSaverHostOps::WarpPointer,
           .pointInView = CRSaverHostOps::PointInView,
           .focusWindow = CRSaverHostOps::FocusWindow,
           .windowToScreen = CRSaverHostOps::WindowToScreen,
           .messageBox = CRSaverHostOps::MessageBox,
           .setTimerInterval = CRSaverHostOps::SetTimerInterval,
           .requestExit = CRSaverHostOps::RequestExit,
           .sendToBack = CRSaverHostOps::SendToBack,
           .startProgram = CRSaverHostOps::StartProgram,
           .loadString = CRSaverHostOps::LoadString,
           .setWallpaper = CRSaverHostOps::SetWallpaper,
           .startHelper = CRSaverHostOps::StartProgram,
           .helperRunning = CRSaverHostOps::HelperRunning,
           .startSessionWindow = CRSaverHostOps::StartProgram};
}

void CRSaverHost::OnFrame(void (*callback)(void*), void* user) {
  frameCallback = callback;
  frameUser = user;
}

bool CRSaverHost::ExitRequested(int* code) const {
  // The caller's code is written only when an exit was asked for, so it keeps its own value
  // otherwise.
  if (exitRequested && code) *code = exitCode;
  return exitRequested;
}

int CRSaverHost::UnseenAnswer(int style) {
  // Bits of the style outside the mask are ignored, and a set of buttons not named here gets OK.
  switch (style & RH_BUTTONS_MASK) {
    case RH_BUTTONS_OKCANCEL: case RH_BUTTONS_YESNOCANCEL: return RH_ANSWER_CANCEL;
    case RH_BUTTONS_YESNO: return RH_ANSWER_NO;
    default: return RH_ANSWER_OK;
  }
}
