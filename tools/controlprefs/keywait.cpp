/*
 * Catches input through an event filter on the whole application, in two stages. While waiting_ is
 * set, input is swallowed until a key arrives; then heldKey_ alone is held back until its release,
 * when End removes the filter. installed_ and cursorSet_ record what has to be undone, so Start,
 * Stop and End may be repeated.
 */
#include "keywait.h"

#include <QApplication>
#include <QKeyEvent>

#include "platform/ui/virtualkeys.h"

namespace controlprefs {

namespace {

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick: return true;
    default: return false;
  }
}

bool IsKey(QEvent::Type type) {
  return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

}  // namespace

void KeyWait::Start(Taken taken) {
  taken_ = std::move(taken);
  waiting_ = true;
  heldKey_ = 0;
  if (!installed_ && qApp) {
    qApp->installEventFilter(this);
    installed_ = true;
  }
  // Override cursors stack, so a second Start must not push another that Stop would leave behind.
  if (!cursorSet_) {
    QApplication::setOverrideCursor(Qt::CrossCursor);
    cursorSet_ = true;
  }
}

// Leaves the filter installed, since the key just taken still has to be swallowed.
void KeyWait::Stop() {
  waiting_ = false;
  if (cursorSet_) {
    QApplication::restoreOverrideCursor();
    cursorSet_ = false;
  }
}

void KeyWait::End() {
  Stop();
  heldKey_ = 0;
  if (installed_ && qApp) qApp->removeEventFilter(this);
  installed_ = false;
}

bool KeyWait::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (!waiting_) {
    // After the wait: the key taken goes nowhere until it is let go.
    if (heldKey_ && IsKey(type) && static_cast<QKeyEvent*>(event)->key() == heldKey_) {
      // A held key can send auto-repeat releases; the real one ends the hold.
      if (type == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) End();
      event->accept();
      return true;
    }
    if (IsInput(type)) End();  // the user went on without letting go: nothing more to hold back
    return QObject::eventFilter(watched, event);
  }
  if (!IsInput(type)) return QObject::eventFilter(watched, event);
  if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    heldKey_ = key->key();
    // The wait is closed and taken_ emptied before the call, so the callback runs once and may
    // itself call Start.
    Stop();
    Taken taken = std::move(taken_);
    taken_ = nullptr;
    if (taken) taken(platform::ui::VirtualKeyOf(*key));
  }
  event->accept();
  return true;
}

}  // namespace controlprefs
