/*
 * Paints a frameless window the size of the primary screen from texts fixed at construction. The
 * constructor shows it at once, but the painting happens when events are processed.
 */
#include "setuplaunch/background.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace setup {

namespace {
const QColor kFill(0, 16, 112);
const QColor kShadow(0, 0, 0);
const QColor kHeader(208, 208, 208);
const QColor kFooter(0, 192, 0);
constexpr int kFontHeight = 36;
constexpr int kFontWeight = 700;
}  // namespace

BackgroundWindow::BackgroundWindow(const std::string& title, std::string header, std::string footer)
    : QWidget(nullptr, Qt::FramelessWindowHint),
      header_(QString::fromStdString(header)),
      footer_(QString::fromStdString(footer)) {
  setWindowTitle(QString::fromStdString(title));
  if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->geometry());
  show();
}

void BackgroundWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kFill);
  QFont font("Times New Roman");
  font.setPixelSize(kFontHeight);
  font.setWeight(static_cast<QFont::Weight>(kFontWeight));
  font.setItalic(true);
  painter.setFont(font);
  // drawText takes the baseline; adding the ascent makes 30 and 35 the top of the text.
  const int ascent = painter.fontMetrics().ascent();
  // The shadow goes first, five pixels right and down, so the header covers it.
  painter.setPen(kShadow);
  painter.drawText(35, 35 + ascent, header_);
  painter.setPen(kHeader);
  painter.drawText(30, 30 + ascent, header_);
  painter.setPen(kFooter);
  painter.drawText(35, height() - 70 + ascent, footer_);
}

}  // namespace setup
