#include "talvoview.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "corekit/splash.h"
#include "corekit/talvoinfo.h"
#include "corekit/guihooks.h"
#include "platform/gl/drawing.h"
#include "corekit/splashlayer.h"
#include "commands.h"
#include "firstframe.h"
#include "platform/ui/guihooks_qt.h"
#include "platform/ui/virtualkeys.h"
#include "pointerroutes.h"
#include "titletip.h"
#include "worldhost/display.h"
#include "worldhost/modes.h"
#include "worldhost/tick.h"

namespace {

constexpr int kNoWorldString = 12;  // "No world is open." of the program's strings

}  // namespace

int DKMouseFlags(const QMouseEvent& event) {
  int flags = 0;
  const Qt::MouseButtons buttons = event.buttons();
  if (buttons & Qt::LeftButton) flags |= DK_MK_LBUTTON;
  if (buttons & Qt::RightButton) flags |= DK_MK_RBUTTON;
  if (buttons & Qt::MiddleButton) flags |= DK_MK_MBUTTON;
  if (event.modifiers() & Qt::ShiftModifier) flags |= DK_MK_SHIFT;
  if (event.modifiers() & Qt::ControlModifier) flags |= DK_MK_CONTROL;
  return flags;
}

CTalvoView::CTalvoView(QWidget* parent, DKViewOwner* owner) : QWidget(parent), owner(owner) {
  setObjectName(QString::fromLatin1(owner ? owner->ViewName() : "TALVO_EXE"));
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  renderWindow = platform::gl::CreateView(std::max(1, width()), std::max(1, height()));
}

CTalvoView::~CTalvoView() {
  OnDestroy();
  if (renderWindow) platform::gl::DestroyView(renderWindow);
}

void CTalvoView::PlaceRenderWindow() {
  if (!renderWindow || width() < 1 || height() < 1) return;
  const QPoint onScreen = mapToGlobal(QPoint(0, 0));
  platform::gl::SetViewScreenRect(renderWindow,
                                  RECT{onScreen.x(), onScreen.y(), onScreen.x() + width(), onScreen.y() + height()});
}

void CTalvoView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  sizeChanged = true;
  PlaceRenderWindow();
}

void CTalvoView::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  PlaceRenderWindow();
}

// The frame's pixels go into the picture kept for painting, which is reused while nobody else
// holds it: a frame costs one copy and no allocation.
void CTalvoView::ShowFrame(const QImage& frame) {
  if (lastFrame.size() == frame.size() && lastFrame.format() == frame.format() && lastFrame.isDetached()) {
    const size_t row = static_cast<size_t>(std::min(frame.bytesPerLine(), lastFrame.bytesPerLine()));
    for (int y = 0; y < frame.height(); ++y) std::memcpy(lastFrame.scanLine(y), frame.constScanLine(y), row);
  } else {
    lastFrame = frame.copy();
  }
  if (++framesShown == 1) DKReportFirstFrame();
  platform::ui::SplashLayer::Remove(window());  // the world shows again
  if (painting) return;  // a repaint asked for it and shows it now
  frameArrived = true;
  update();
}

// A new frame is shown as it is; any other repaint (the window shown, uncovered or resized) asks
// the world to paint its window again, which also tells the driver the window's size.
void CTalvoView::paintEvent(QPaintEvent*) {
  const bool redraws = !owner || owner->RedrawsOnPaint();
  int drawn = 1;
  if ((redraws && !frameArrived) || sizeChanged) {
    painting = true;
    drawn = DKReDraw();
    painting = false;
    sizeChanged = false;
  }
  frameArrived = false;
  QPainter painter(this);
  CRSplash* splash = owner ? owner->Splash() : nullptr;
  if (drawn == 0 && splash && redraws) {
    // No world shows. Copies of the painter paint, so that a repaint in the middle of a load (the
    // splash layer's picture of the window) leaves the load's text and bar as the engine set them.
    RUCanvas* canvas = platform::ui::PainterCanvas(painter);
    CRSplash shown = *splash;
    if (owner->WorldToCome()) {
      // The load's box as the engine seeded it, on the splash's background, from the first frame.
      CRSplash background = *splash;
      background.SPSetDisplayMode(0);
      background.SPSetText("");
      background.SPSetComment("");
      background.SPSetProgress(-1);
      background.SPPaint(canvas);
    } else {
      char text[RU_MAX_PATH + 1] = "";
      RULoadString(kNoWorldString, text, sizeof text);
      shown.SPSetText(text);
      shown.SPSetProgress(0);
    }
    shown.SPPaint(canvas);
    if (canvas) RUGetGuiHooks().closeCanvas(canvas);
    return;
  }
  if (!lastFrame.isNull()) painter.drawImage(rect(), lastFrame);
}

CRDisplay* CTalvoView::Display() const { return owner ? owner->Display() : nullptr; }

bool CTalvoView::FollowsDisplay() const { return !owner || owner->TimerFollowsDisplay(); }

// ---- the tick timer

void CTalvoView::StartTimer() {
  unsigned int interval = 0;
  if (!RUGetRegMainTimer(&interval)) interval = 0;
  startedFrom = interval;
  timerInterval = interval;
  if (CRDisplay* display = Display(); display && FollowsDisplay()) display->RDSetOnTimerStatus(interval);
  if (interval != 0) {
    KillTimer();
    timerId = startTimer(static_cast<int>(interval), Qt::PreciseTimer);
  }
}

// An interval the world set itself (a film's) stays while the setting stays as it was.
void CTalvoView::FollowMainTimer() {
  unsigned int interval = 0;
  if (!startedFrom || !RUGetRegMainTimer(&interval) || interval == *startedFrom) return;
  KillTimer();
  StartTimer();
}

bool CTalvoView::KillTimer() {
  if (!timerId) return false;
  killTimer(timerId);
  timerId = 0;
  return true;
}

bool CTalvoView::IdleGateAllowsTick() {
  if (!FollowsDisplay()) return timerInterval == 0;
  const CRDisplay* display = Display();
  const unsigned int status = display ? display->RDGetOnTimerStatus() : 0;
  if (status == 0) return true;
  if (status != timerInterval) {
    timerInterval = status;
    KillTimer();
    timerId = startTimer(static_cast<int>(status), Qt::PreciseTimer);
  }
  return false;
}

void CTalvoView::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timerId) {
    QWidget::timerEvent(event);
    return;
  }
  OnTimer();
}

// A Qt timer never queues late ticks behind a slow one, so nothing is left to drain afterwards.
void CTalvoView::OnTimer() {
  const CRDisplay* display = Display();
  if (!display || !owner) return;
  if (!owner->TimerFollowsDisplay()) {
    owner->RunTick();
    return;
  }
  const unsigned int status = display->RDGetOnTimerStatus();
  if (status == timerInterval) {
    owner->RunTick();
    return;
  }
  timerInterval = status;
  KillTimer();
  if (status != 0) timerId = startTimer(static_cast<int>(status), Qt::PreciseTimer);
  RAPSendToBack();
}

// ---- mouse

void CTalvoView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) DKLaunchAt(DKMouseFlags(*event), event->position().toPoint());
  QWidget::mouseDoubleClickEvent(event);
}

void CTalvoView::mousePressEvent(QMouseEvent* event) {
  const int flags = DKMouseFlags(*event);
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    DKSelectAt(flags, at);
  } else if (event->button() == Qt::RightButton) {
    if (owner) owner->RightClick(flags, at.x(), at.y());
  }
  QWidget::mousePressEvent(event);
}

void CTalvoView::mouseReleaseEvent(QMouseEvent* event) {
  const int flags = DKMouseFlags(*event);
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton) DKAfterSelectAt(flags, at);
  else if (event->button() == Qt::RightButton) DKAfterPropertyAt(flags, at);
  QWidget::mouseReleaseEvent(event);
}

void CTalvoView::mouseMoveEvent(QMouseEvent* event) {
  DKCursorMovedTo(DKMouseFlags(*event), event->position().toPoint());
  QWidget::mouseMoveEvent(event);
}

// ---- keys: they reach the engine through the tick's polling of the keyboard state

void CTalvoView::keyPressEvent(QKeyEvent* event) {
  PressKey(*event);
  QWidget::keyPressEvent(event);
}

// A key of the accelerator table goes to its command and never arrives as a key press; the world
// still sees it held down (Delete), unless it was typed with Ctrl or Alt for the command.
bool CTalvoView::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) PressKey(*static_cast<QKeyEvent*>(event));
  return QWidget::event(event);
}

void CTalvoView::PressKey(const QKeyEvent& event) {
  if (owner && !DKIsCommandKey(event)) owner->Keyboard().Press(event);
}

void CTalvoView::keyReleaseEvent(QKeyEvent* event) {
  if (owner) owner->Keyboard().Release(*event);
  QWidget::keyReleaseEvent(event);
}

bool CTalvoView::focusNextPrevChild(bool) { return false; }

// ---- focus

void CTalvoView::focusOutEvent(QFocusEvent* event) {
  if (owner) {
    owner->SetViewFocus(false);
    owner->FocusEnd();
    // Keys released while another window has the keyboard are never seen here.
    owner->Keyboard().Clear();
  }
  QWidget::focusOutEvent(event);
  RAPOnKillFocus();
  if (owner) owner->TitleTips().HideForFocusLoss();
}

void CTalvoView::focusInEvent(QFocusEvent* event) {
  if (owner) owner->SetViewFocus(true);
  QWidget::focusInEvent(event);
  if (owner) owner->FocusStart();
  RAPOnSetFocus();
  FollowMainTimer();
}

// ---- the end

void CTalvoView::OnDestroy() {
  if (destroyed) return;
  destroyed = true;
  if (owner && owner->Splash()) owner->Splash()->SPEnable(0);
  DKAutoWallPaper();  // the world is still loaded here
  KillTimer();
}
