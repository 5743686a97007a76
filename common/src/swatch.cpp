#include "common/swatch.h"

#include <QFrame>
#include <QPalette>

#include "platform/ui/qtcolour.h"

namespace common {

namespace {
constexpr int kSwatchSide = 32;
}

QWidget* MakeSwatch(QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setFrameShape(QFrame::Box);
  frame->setFixedSize(kSwatchSide, kSwatchSide);
  frame->setAutoFillBackground(true);
  return frame;
}

void PaintSwatch(QWidget* swatch, uint32_t colour) {
  if (!swatch) return;
  QPalette palette = swatch->palette();
  palette.setColor(QPalette::Window, platform::ui::ToQColor(colour));
  swatch->setPalette(palette);
  swatch->update();
}

}  // namespace common
