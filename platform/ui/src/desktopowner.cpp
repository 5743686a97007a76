#include "platform/ui/desktopowner.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace platform::ui {

void AnnounceDesktopWindow(QWidget& window) {
  qputenv(kDesktopWindowVariable, QByteArray::number(static_cast<qulonglong>(window.winId())));
}

void StandOverDesktop(QWidget& window) {
  if (!window.isWindow() || window.parentWidget()) return;
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  bool named = false;
  const qulonglong id = qEnvironmentVariable(kDesktopWindowVariable).toULongLong(&named);
  if (!named || id == 0) return;
  // The desktop's window, as a foreign window of this process (one for the process's life).
  static QWindow* const desktop = QWindow::fromWinId(static_cast<WId>(id));
  window.winId();  // the native window, to carry the hint
  if (QWindow* own = window.windowHandle(); own && desktop) own->setTransientParent(desktop);
}

}  // namespace platform::ui
