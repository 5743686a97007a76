// Without a window manager nobody hands the keyboard back when a window that had it goes (a box of
// this program, a helper program's dialog): X gives it to the screen's root window, and the desktop
// would hear no key until the user clicked it. The keeper watches the root window's focus and, while
// no window manager runs, gives the keyboard back to the desktop (to its open box, when it has one).
// Under a window manager it does nothing: the manager decides where the keyboard goes.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>
#include <cstdint>

struct xcb_connection_t;

class DKKeyboardKeeper : public QAbstractNativeEventFilter {
 public:
  // window: the desktop's main window. Watches from now on, on X11 only.
  explicit DKKeyboardKeeper(QWidget* window);
  ~DKKeyboardKeeper() override;
  DKKeyboardKeeper(const DKKeyboardKeeper&) = delete;
  DKKeyboardKeeper& operator=(const DKKeyboardKeeper&) = delete;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  bool WindowManagerRuns() const;
  bool FocusFell() const;  // the keyboard is with the root window, or with nobody
  void TakeBack();

  QPointer<QWidget> window;
  xcb_connection_t* connection = nullptr;
  uint32_t root = 0;
  uint32_t wmCheckAtom = 0;  // _NET_SUPPORTING_WM_CHECK, which a running window manager sets
};
