// CTalvoView: the one view of the main frame. It shows the frames the render driver finishes
// (through the host table), hands every mouse event with its window position to the engine, keeps
// the tick timer, tracks the keyboard focus and the keys that are down, and paints the splash while
// no world shows.
#pragma once

#include <QImage>
#include <QWidget>
#include <optional>

#include "worldhost/hosttable.h"

class CRDisplay;
class CRSplash;
class DKTitleTips;
namespace platform::ui {
class KeyboardState;
}

// What the view asks of the program above it: the engine's display and splash objects, the
// program's choices for painting and the timer, the tick, the right click, the keys and the
// keyboard focus. The program implements it and hands it down through the frame.
class DKViewOwner {
 public:
  virtual CRDisplay* Display() const = 0;
  virtual CRSplash* Splash() const = 0;
  virtual const char* ViewName() const = 0;
  virtual bool TimerFollowsDisplay() const = 0;
  virtual bool RedrawsOnPaint() const = 0;
  // Whether a world is still to load: until then the splash shows that load, not that no world
  // is open.
  virtual bool WorldToCome() const = 0;
  virtual int RunTick() = 0;
  virtual void RightClick(int flags, int x, int y) = 0;
  virtual platform::ui::KeyboardState& Keyboard() = 0;
  virtual void SetViewFocus(bool focus) = 0;
  virtual void FocusStart() = 0;
  virtual void FocusEnd() = 0;
  virtual DKTitleTips& TitleTips() = 0;

 protected:
  ~DKViewOwner() = default;
};

class CTalvoView : public QWidget {
  Q_OBJECT

 public:
  // owner: the program, for as long as the view lives (null: a view alone, that asks nothing).
  CTalvoView(QWidget* parent, DKViewOwner* owner);
  ~CTalvoView() override;

  // The render window as the drawing layer knows it (the engine's active window).
  RHView RenderWindow() const { return renderWindow; }
  // Takes a finished frame (its pixels need last only for the call) and shows it.
  void ShowFrame(const QImage& frame);
  const QImage& LastFrame() const { return lastFrame; }
  int FramesShown() const { return framesShown; }

  // The tick timer: started from "MainTimer", killed, and the interval last armed or seen. Once
  // started, it starts again from "MainTimer" when the view gets the keyboard back and the setting
  // changed meanwhile (the set-up or controls program's Speed page).
  void StartTimer();
  bool KillTimer();
  bool TimerRunning() const { return timerId != 0; }
  unsigned int TimerInterval() const { return timerInterval; }
  // The idle gate: whether an idle call may run a tick now (re-arming the timer when the engine
  // changed its interval).
  bool IdleGateAllowsTick();

  // The view's part of the shutdown: splash off, the wallpaper made, the timer killed.
  void OnDestroy();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  bool focusNextPrevChild(bool next) override;  // Tab is a key of the world, not of focus

 private:
  void PlaceRenderWindow();
  void PressKey(const QKeyEvent& event);  // into the keyboard state the tick polls
  void OnTimer();
  void FollowMainTimer();
  CRDisplay* Display() const;
  // Without following the engine's interval (the presentation player) the display's timer status
  // is left alone.
  bool FollowsDisplay() const;

  DKViewOwner* owner;
  RHView renderWindow = nullptr;
  QImage lastFrame;
  int framesShown = 0;
  int timerId = 0;
  unsigned int timerInterval = 0;
  std::optional<unsigned int> startedFrom;  // "MainTimer" as the last start read it
  bool destroyed = false;
  bool painting = false;      // inside a repaint that asked the world for a frame
  bool frameArrived = false;  // the next repaint shows a frame the tick presented
  bool sizeChanged = true;    // the next repaint tells the driver the window's new size
};

// The mouse-key flags the engine takes with every mouse call (MK_...).
int DKMouseFlags(const QMouseEvent& event);
enum { DK_MK_LBUTTON = 0x01, DK_MK_RBUTTON = 0x02, DK_MK_SHIFT = 0x04, DK_MK_CONTROL = 0x08, DK_MK_MBUTTON = 0x10 };
