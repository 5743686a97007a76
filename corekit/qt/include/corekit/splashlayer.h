// The splash's layer over a window: a picture of what the window showed when the splash began, on
// which the splash is painted, and a child widget on top of the window that shows the painted part.
// Painting touches the picture alone; the screen is brought up to date straight away (a load keeps
// the event loop waiting) but at most once a refresh of the screen, so that a load that paints
// each item it reads pays little for it. The layer goes when the window shows its own picture
// again.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

namespace platform::ui {

class SplashLayer : public QWidget {
 public:
  // The window's layer; a new one (from what the window shows now) when it has none or its size
  // changed. nullptr for a window without pixels.
  static SplashLayer* Over(QWidget* window);
  // Takes the window's layer away, when it has one.
  static void Remove(QWidget* window);
  // Runs after each painting of a layer, shown or not yet: a program busy loading can look there
  // at what it must do meanwhile (such as an exit asked for). nullptr for none.
  static void SetPaintedHook(void (*hook)());
  // Whether a painting of the window now would reach the screen at once: false only while its
  // layer showed one within this refresh of the screen.
  static bool PaintDue(const QWidget* window);

  // What the splash paints on: the window's size, in its coordinates.
  QImage& Picture() { return picture; }
  // The painting reached area: the layer grows to cover it and shows it, now or at the next
  // refresh of the screen.
  void Painted(const QRect& area);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SplashLayer(QWidget* window, QImage seen);
  bool RefreshDue() const;  // the screen may take the layer's picture now

  QImage picture;
  QElapsedTimer sinceShown;  // since the screen last got the layer's picture
};

}  // namespace platform::ui
