#include "qthost.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/installedprogram.h"
#include "corekit/talvoinfo.h"
#include "exitsignals.h"
#include "mainframe.h"
#include "platform/sys/desktop.h"
#include "platform/sys/process.h"
#include "platform/sys/programfolders.h"
#include "platform/ui/seams.h"
#include "talvoview.h"
#include "telluser.h"

namespace {
constexpr const char* kNoticeProgram = "noticebox";

// What a notice file says: its two texts, after the line of its display time.
std::string NoticeText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::string time, first, second;
  std::getline(in, time);
  std::getline(in, first);
  std::getline(in, second);
  for (std::string* line : {&first, &second})
    if (!line->empty() && line->back() == '\r') line->pop_back();
  return second.empty() ? first : first + "\n" + second;
}
}  // namespace

struct CRQtHostOps {
  static CRQtHost* Self(void* context) { return static_cast<CRQtHost*>(context); }

  static int ClientSize(void* context, RHView window, int* width, int* height) {
    const CTalvoView* view = Self(context)->view;
    if (!view || !width || !height || view->RenderWindow() != window) return 0;
    *width = view->width();
    *height = view->height();
    return 1;
  }

  // The monitor's size, whatever the window's: resizing the window never changes the display mode.
  static int ScreenMode(void* context, int* width, int* height, int* bitsPerPixel) {
    const CMainFrame* frame = Self(context)->frame;
    const QScreen* screen = frame && frame->screen() ? frame->screen() : QGuiApplication::primaryScreen();
    if (!screen || !width || !height || !bitsPerPixel) return 0;
    const QSize size = screen->size() * screen->devicePixelRatio();
    *width = size.width();
    *height = size.height();
    *bitsPerPixel = screen->depth() > 24 ? 32 : screen->depth();
    return 1;
  }

  static int PresentFrame(void* context, RHView window, const RHFrame& frame) {
    CTalvoView* view = Self(context)->view;
    if (!view || view->RenderWindow() != window || frame.width <= 0 || frame.height <= 0 || !frame.pixels ||
        frame.stride < frame.width * 4)
      return 0;
    // 32-bit pixels blue, green, red, unused: Qt's RGB32 on a little-endian machine. The pixels
    // last only for the call; the view copies them into the picture it keeps.
    const QImage borrowed(frame.pixels, frame.width, frame.height, frame.stride, QImage::Format_RGB32);
    view->ShowFrame(borrowed);
    return 1;
  }

  static int ShowCursor(void* context, int cursor) {
    CTalvoView* view = Self(context)->view;
    if (!view) return 0;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (cursor) {
      case RH_CURSOR_ARROW: shape = Qt::ArrowCursor; break;
      case RH_CURSOR_DESIGN: shape = Qt::UpArrowCursor; break;
      case RH_CURSOR_CROSS: shape = Qt::CrossCursor; break;
      case RH_CURSOR_SELECT: shape = Qt::PointingHandCursor; break;
      case RH_CURSOR_TRACKING: shape = Qt::OpenHandCursor; break;
      case RH_CURSOR_DESTRACKING: shape = Qt::ClosedHandCursor; break;
      case RH_CURSOR_LAUNCH: shape = Qt::DragLinkCursor; break;
      case RH_CURSOR_DESLAUNCH: shape = Qt::DragCopyCursor; break;
      case RH_CURSOR_EXTRUDER: shape = Qt::SizeAllCursor; break;
      case RH_CURSOR_COMPOSE: shape = Qt::DragMoveCursor; break;
      case RH_CURSOR_WAIT: shape = Qt::WaitCursor; break;
      case RH_CURSOR_NONE: shape = Qt::BlankCursor; break;
      case RH_CURSOR_ERROR2: case RH_CURSOR_ERROR1: shape = Qt::ForbiddenCursor; break;
      case RH_CURSOR_RECORDER: shape = Qt::IBeamCursor; break;
      case RH_CURSOR_LUMBRIX: shape = Qt::WhatsThisCursor; break;
      default: return 0;
    }
    view->setCursor(shape);
    return 1;
  }

  // Moving the pointer is refused where the window system keeps it to the user (Wayland); the
  // answer says whether the pointer is there afterwards.
  static int WarpPointer(void* context, RHView window, int x, int y) {
    const CTalvoView* view = Self(context)->view;
    if (!view || view->RenderWindow() != window) return 0;
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return 0;
    const QPoint target = view->mapToGlobal(QPoint(x, y));
    QCursor::setPos(view->screen(), target);
    return QCursor::pos(view->screen()) == target ? 1 : 0;
  }

  static int PointInView(void* context, RHView window, int x, int y) {
    const CTalvoView* view = Self(context)->view;
    if (!view || view->RenderWindow() != window || !view->isVisible()) return 0;
    return view->visibleRegion().contains(QPoint(x, y)) ? 1 : 0;
  }

  static int FocusWindow(void* context, void*) {
    CRQtHost* self = Self(context);
    if (!self->frame || !self->view) return 0;
    self->frame->activateWindow();
    self->view->setFocus(Qt::OtherFocusReason);
    return 1;
  }

  static int WindowToScreen(void* context, RHView window, int* x, int* y) {
    const CTalvoView* view = Self(context)->view;
    if (!view || view->RenderWindow() != window || !x || !y) return 0;
    const QPoint global = view->mapToGlobal(QPoint(*x, *y));
    *x = global.x();
    *y = global.y();
    return 1;
  }

  static int MessageBox(void* context, void*, const char* text, const char* caption, int style) {
    unsigned buttons = platform::ui::MB_OK;
    switch (style & RH_BUTTONS_MASK) {
      case RH_BUTTONS_OKCANCEL: buttons = platform::ui::MB_OKCANCEL; break;
      case RH_BUTTONS_YESNO: buttons = platform::ui::MB_YESNO; break;
      case RH_BUTTONS_YESNOCANCEL: buttons = platform::ui::MB_YESNOCANCEL; break;
      default: break;
    }
    // The icons have the same numbers on both sides.
    const unsigned icon = static_cast<unsigned>(style) & platform::ui::MB_ICONMASK;
    QWidget* owner = Self(context)->frame;
    // The dialog layer's answers are the same button ids (IDOK, IDCANCEL, IDYES, IDNO).
    return platform::ui::MessageBox(owner, text ? text : "", caption && *caption ? caption : "TALVO", buttons | icon);
  }

  // The program follows the display record's timer status itself (the view's idle gate and timer
  // message), so a change asked for here is taken at the next timer message or idle call.
  static int SetTimerInterval(void*, unsigned int) { return 1; }

  static void RequestExit(void* context, int code) {
    if (const CRQtHost* self = Self(context); self->requestExit) self->requestExit(code);
  }

  // The hint is set once; the window is never moved or resized for it.
  static int SendToBack(void* context, void*) {
    CRQtHost* self = Self(context);
    if (!self->frame) return 0;
    if (self->keptBelow) return 1;
    QWindow* window = self->frame->windowHandle();
    if (!window) return 0;
    window->setFlags(window->flags() | Qt::WindowStaysOnBottomHint);
    self->keptBelow = true;
    return 1;
  }

  // A program of the install's bin refused for its folder: the engine says it could not be started,
  // this says why and what to do.
  static void TellRefusal(void* context, const char* program, const char* folder) {
    const std::string refusal = platform::sys::StartRefusal(program, folder ? folder : "");
    if (!refusal.empty())
      DKTellUser(Self(context)->frame, refusal, common::kStartRefusalCaption, common::kStartRefusalStyle);
  }

  // What the user asked for (the menu's programs, the display settings) is theirs, with the work it
  // holds: started and left alone, to outlive the desktop.
  static int StartProgram(void* context, const char* const* argv, const char* folder) {
    if (!argv || !argv[0]) return 0;
    std::vector<std::string> args;
    for (const char* const* arg = argv + 1; *arg; ++arg) args.emplace_back(*arg);
    if (platform::ui::StartProgram(argv[0], args, folder ? folder : "")) return 1;
    TellRefusal(context, argv[0], folder);
    return 0;
  }

  // The channel's helpers, which answer this desktop, and the windows of its session (notices,
  // hints) are the desktop's: watched, to end with it.
  static int StartHelper(void* context, const char* const* argv, const char* folder) {
    if (!argv || !argv[0]) return 0;
    std::vector<std::string> args;
    for (const char* const* arg = argv + 1; *arg; ++arg) args.emplace_back(*arg);
    const bool notice = std::filesystem::path(argv[0]).filename() == kNoticeProgram;
    platform::sys::LaunchError error = platform::sys::LaunchError::None;
    const int handle = platform::sys::StartWatchedProgram(argv[0], args, folder ? folder : "", &error);
    if (handle <= 0) {
      // A notice that cannot open is shown in the desktop's own box instead, which is all the user
      // needs of it: a box about its folder would stand before what it had to say.
      if (error == platform::sys::LaunchError::UnsafeFolder && !notice) TellRefusal(context, argv[0], folder);
      return 0;
    }
    std::vector<CRQtHost::Started>& started = Self(context)->started;
    std::erase_if(started, [](const CRQtHost::Started& earlier) {
      return !platform::sys::WatchedProgramRunning(earlier.handle);
    });
    started.push_back({handle, notice, notice && Self(context)->ending});
    // A notice started once a signal ends the program (by the end's save: a file kept, a picture not
    // written) goes with it: what it says is told on stderr as well, as the end's boxes are.
    if (notice && argv[1] && !DKExitSignals::Received().empty()) DKTellOnStderr(NoticeText(argv[1]));
    return handle;
  }

  static int HelperRunning(void*, int handle) { return platform::sys::WatchedProgramRunning(handle) ? 1 : 0; }

  // The program's own strings: its message sheet, loaded at start as the string table.
  static int LoadString(void*, int id, char* out, int size) {
    if (!out || size <= 0) return 0;
    std::vector<char> text(static_cast<size_t>(size) + 1, '\0');
    if (!RULoadString(id, text.data(), size + 1) || !text[0]) return 0;
    if (std::strlen(text.data()) >= static_cast<size_t>(size)) return 0;  // it must fit whole
    std::memcpy(out, text.data(), std::strlen(text.data()) + 1);
    return 1;
  }

  static int SetWallpaper(void*, const char* path) {
    return path && *path && platform::sys::SetDesktopWallpaper(path) ? 1 : 0;
  }
};

CRQtHost::~CRQtHost() {
  if (RHGetHostTable().context == this) RHSetHostTable(nullptr);
}

void CRQtHost::Install(CMainFrame* mainFrame, CTalvoView* renderView) {
  frame = mainFrame;
  view = renderView;
  const RHHostTable table = {.context = this,
                             .clientSize = CRQtHostOps::ClientSize,
                             .screenMode = CRQtHostOps::ScreenMode,
                             .presentFrame = CRQtHostOps::PresentFrame,
                             .showCursor = CRQtHostOps::ShowCursor,
                             .warpPointer = CRQtHostOps::WarpPointer,
                             .pointInView = CRQtHostOps::PointInView,
                             .focusWindow = CRQtHostOps::FocusWindow,
                             .windowToScreen = CRQtHostOps::WindowToScreen,
                             .messageBox = CRQtHostOps::MessageBox,
                             .setTimerInterval = CRQtHostOps::SetTimerInterval,
                             .requestExit = CRQtHostOps::RequestExit,
                             .sendToBack = CRQtHostOps::SendToBack,
                             .startProgram = CRQtHostOps::StartProgram,
                             .loadString = CRQtHostOps::LoadString,
                             .setWallpaper = CRQtHostOps::SetWallpaper,
                             .startHelper = CRQtHostOps::StartHelper,
                             .helperRunning = CRQtHostOps::HelperRunning,
                             .startSessionWindow = CRQtHostOps::StartHelper};
  RHSetHostTable(&table);
}

void CRQtHost::EndStartedPrograms(Kept kept) {
  for (const Started& program : started)
    if (!(program.notice && (kept == Kept::Notices || (kept == Kept::NoticesOfTheEnd && program.ofTheEnd))))
      platform::sys::EndWatchedProgram(program.handle);
  started.clear();
}

void CRQtHost::Forget() {
  frame = nullptr;
  view = nullptr;
}
