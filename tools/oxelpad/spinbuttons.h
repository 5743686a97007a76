// A spin control: an up and a down arrow beside a read-only text, each click one step. The owner
// decides what a step does; up steps with a delta of -1, down with +1.
#pragma once

#include <QWidget>
#include <functional>

class QToolButton;

namespace oxelpad {

class SpinButtons : public QWidget {
 public:
  explicit SpinButtons(QWidget* parent = nullptr);

  std::function<void(int delta)> onStep;
  QToolButton* Up() const { return up_; }
  QToolButton* Down() const { return down_; }

 private:
  QToolButton* up_;
  QToolButton* down_;
};

}  // namespace oxelpad
