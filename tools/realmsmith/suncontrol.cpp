/*
 * Paints the sky disc and the dot, and turns pointer moves into new dot places. The first paint
 * derives x_ and y_ from the stored numbers; after it the pixels alone count, so MCGetNx and
 * MCGetNy mean something only once the control has been painted. Moves change the pixels and ask
 * for a repaint.
 */
#include "suncontrol.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace realmsmith {

namespace {
const QColor kSky(0, 0, 160);
const QColor kSun(240, 240, 0);
}  // namespace

CRMultiControl::CRMultiControl(QWidget* parent) : QWidget(parent) {
  setFixedSize(kSide, kSide);
  setMouseTracking(true);  // a move without the left button ends a drag
}

void CRMultiControl::MCSetCursor(const QCursor& cursor) { setCursor(cursor); }

float CRMultiControl::MCGetNx() const { return (static_cast<float>(x_) - r_) / r_; }
float CRMultiControl::MCGetNy() const { return (r_ - static_cast<float>(y_)) / r_; }

void CRMultiControl::paintEvent(QPaintEvent*) {
  client_ = rect();
  r_ = static_cast<float>(client_.width()) / 2.0f;
  if (x_ == -1) {
    // With r_ 48 and nx_ 0.5, x_ becomes 72; ny_ is already negated, so the same sum serves both.
    x_ = static_cast<int>(r_ + r_ * nx_);
    y_ = static_cast<int>(r_ + r_ * ny_);
  }
  QPainter painter(this);
  painter.setPen(Qt::black);
  painter.setBrush(Qt::black);
  painter.drawRect(client_.adjusted(0, 0, -1, -1));
  painter.setBrush(kSky);
  painter.drawEllipse(client_.adjusted(0, 0, -1, -1));
  painter.setPen(Qt::white);
  painter.setBrush(kSun);
  painter.drawEllipse(QRect(QPoint(x_ - kDotRadius, y_ - kDotRadius), QPoint(x_ + kDotRadius, y_ + kDotRadius)));
}

void CRMultiControl::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) {
    dragging_ = false;
    return;
  }
  const QPoint at = event->position().toPoint();
  if (!dragging_) {
    dragging_ = true;
    last_ = at;
    return;
  }
  // Half the pointer's movement, each halved towards zero, so the dot follows finely.
  const int x = x_ + (at.x() - last_.x()) / 2;
  const int y = y_ + (at.y() - last_.y()) / 2;
  last_ = at;
  // A 96-pixel side keeps the centre from 4 to 92; the inner max stops clamp getting an upper
  // bound below its lower one.
  const int clampedX = std::clamp(x, kDotRadius, std::max(kDotRadius, client_.width() - kDotRadius));
  const int clampedY = std::clamp(y, kDotRadius, std::max(kDotRadius, client_.height() - kDotRadius));
  if (clampedX != x_ || clampedY != y_) dragged_ = true;
  x_ = clampedX;
  y_ = clampedY;
  update();
}

}  // namespace realmsmith
