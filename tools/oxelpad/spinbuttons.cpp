/*
 * Stacks the two arrow buttons without margin or gap and turns clicks into onStep calls; onStep is
 * tested at each click, so an owner may set it after construction.
 */
#include "spinbuttons.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace oxelpad {

SpinButtons::SpinButtons(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(up_);
  column->addWidget(down_);
  QObject::connect(up_, &QToolButton::clicked, this, [this] {
    if (onStep) onStep(-1);
  });
  QObject::connect(down_, &QToolButton::clicked, this, [this] {
    if (onStep) onStep(1);
  });
}

}  // namespace oxelpad
