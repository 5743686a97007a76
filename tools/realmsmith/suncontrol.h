// CRMultiControl: the sky seen from above as a dark blue disc, with a yellow dot for the sun or
// moon that the user drags over it. The place is kept in client pixels; the dialog sets and reads
// it as a pair of numbers from -1 to 1 (right and up positive).
#pragma once

#include <QCursor>
#include <QRect>
#include <QWidget>
#include <optional>

namespace realmsmith {

class CRMultiControl : public QWidget {
 public:
  explicit CRMultiControl(QWidget* parent = nullptr);

  static constexpr int kSide = 96;      // the control's size on the light dialog
  static constexpr int kDotRadius = 4;  // and the margin the dot keeps from the edges

  // Set up once per dialog.
  void MCSetPrepared() { prepared_ = true; }
  bool MCIsPrepared() const { return prepared_; }
  void MCSetCursor(const QCursor& cursor);

  // The place before the first paint derives the dot from it. ny is stored negated.
  void MCSetNx(float nx) { nx_ = nx; }
  void MCSetNy(float ny) { ny_ = -ny; }
  // The dot's place as numbers: (x - r) / r and (r - y) / r.
  float MCGetNx() const;
  float MCGetNy() const;
  // Whether dragging moved the dot: only then do the numbers say more than the stored place.
  bool MCWasDragged() const { return dragged_; }

  // The dot in client pixels; (-1, -1) until the first paint places it.
  QPoint Dot() const { return {x_, y_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QRect client_{0, 0, 40, 40};
  float r_ = 48.0f;
  int x_ = -1, y_ = -1;
  float nx_ = 0.0f, ny_ = 0.0f;
  bool dragging_ = false;
  QPoint last_;
  bool prepared_ = false;
  bool dragged_ = false;
};

}  // namespace realmsmith
