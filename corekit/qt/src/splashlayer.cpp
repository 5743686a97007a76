/*
 * Keeps one splash layer per window, found by searching the window's children, so a layer lives no
 * longer than its window. A caller gets the layer, paints into its picture and then reports the
 * area; that report grows and shows the widget and either repaints it or queues an update.
 */
#include "corekit/splashlayer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace platform::ui {

namespace {

constexpr double kDefaultRefreshRate = 60.0;  // a screen that does not say its rate
void (*g_paintedHook)() = nullptr;

SplashLayer* LayerOf(const QWidget* window) {
  for (QObject* child : window->children())
    if (auto* layer = dynamic_cast<SplashLayer*>(child)) return layer;
  return nullptr;
}

}  // namespace

SplashLayer::SplashLayer(QWidget* window, QImage seen) : QWidget(window), picture(std::move(seen)) {
  setObjectName(QStringLiteral("splash"));
  // It paints every pixel it covers, and the pointer goes through it to the window.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  // Stays empty until Painted gives it an area, which is then taken alone instead of being united
  // with this one.
  setGeometry(QRect());
}

SplashLayer* SplashLayer::Over(QWidget* window) {
  if (!window || window->width() < 1 || window->height() < 1) return nullptr;
  SplashLayer* layer = LayerOf(window);
  if (layer && layer->picture.size() == window->size()) return layer;
  // Goes before the grab, which renders child widgets too: the old splash would otherwise end up
  // in the new picture.
  delete layer;
  QImage seen = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // On a scaled screen the grab can have more pixels than the window, and a picture of another
  // size would be replaced at the next call.
  if (seen.size() != window->size()) seen = seen.scaled(window->size());
  if (seen.isNull()) return nullptr;
  return new SplashLayer(window, std::move(seen));
}

void SplashLayer::Remove(QWidget* window) {
  if (window) delete LayerOf(window);
}

void SplashLayer::SetPaintedHook(void (*hook)()) { g_paintedHook = hook; }

bool SplashLayer::PaintDue(const QWidget* window) {
  const SplashLayer* layer = window ? LayerOf(window) : nullptr;
  return !layer || layer->picture.size() != window->size() || layer->RefreshDue();
}

bool SplashLayer::RefreshDue() const {
  const QScreen* shownOn = screen();
  const double rate = shownOn && shownOn->refreshRate() >= 1 ? shownOn->refreshRate() : kDefaultRefreshRate;
  // At 60 Hz the wait is 1000 / 60, cut to 16 ms; a timer not yet started counts as due, so the
  // first painting shows at once.
  return !sinceShown.isValid() || sinceShown.elapsed() >= static_cast<qint64>(1000 / rate);
}

void SplashLayer::Painted(const QRect& area) {
  const QRect reach = area & picture.rect();
  if (!reach.isEmpty()) {
    if (!geometry().contains(reach)) setGeometry(geometry().isEmpty() ? reach : geometry() | reach);
    if (isHidden()) {
      raise();
      show();
    }
    if (RefreshDue()) {
      repaint(rect());  // now: the event loop may not run before the load ends
      sinceShown.start();
    } else {
      update();
    }
  }
  if (g_paintedHook) g_paintedHook();
}

void SplashLayer::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect part = event->rect();
  // The event's area is in the layer's coordinates, the picture in the window's: a layer at (100,
  // 50) draws its (0, 0) from picture pixel (100, 50).
  painter.drawImage(part.topLeft(), picture, part.translated(pos()));
}

}  // namespace platform::ui
