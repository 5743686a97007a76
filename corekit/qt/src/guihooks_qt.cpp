#include "corekit/guihooks_qt.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "corekit/guihooks.h"
#include "corekit/qtfont.h"
#include "corekit/splashlayer.h"
#include "filmoptionsdialog.h"
#include "platform/ui/qtcolour.h"
#include "platform/ui/seams.h"

// What the libraries paint on: an image of its own, a window's splash layer, or a painter its
// owner lent.
struct RUCanvas {
  QImage image;
  QPainter own;
  QPainter* painter = &own;
  platform::ui::SplashLayer* layer = nullptr;
  QRect touched;  // what the painting reached, in the canvas's coordinates
};

namespace {

using platform::ui::ToColorRef;
using platform::ui::ToQColor;

// Right and bottom lie outside; a rectangle given the wrong way round covers the same pixels.
QRect ToQRect(const RECT& r) {
  return QRect(std::min(r.left, r.right), std::min(r.top, r.bottom), std::abs(r.right - r.left),
               std::abs(r.bottom - r.top));
}

// Through the dialogs' seam, like every other message box of the programs.
void ShowBox(const char* caption, const char* text, unsigned icon) {
  platform::ui::MessageBox(nullptr, text ? text : "", caption ? caption : "", platform::ui::MB_OK | icon);
}
void ShowMessage(const char* caption, const char* text) { ShowBox(caption, text, platform::ui::MB_ICONINFORMATION); }
void ShowWarning(const char* caption, const char* text) { ShowBox(caption, text, platform::ui::MB_ICONEXCLAMATION); }

RUCanvas* Begin(QPaintDevice* device, RUCanvas* canvas) {
  if (!canvas->own.begin(device)) {
    delete canvas;
    return nullptr;
  }
  return canvas;
}

// Painting goes onto the window's splash layer, over what the window showed.
RUCanvas* OpenWindowCanvas(void* window) {
  auto* widget = static_cast<QWidget*>(window);
  if (!widget || widget->width() < 1 || widget->height() < 1) return nullptr;
  platform::ui::SplashLayer* layer = platform::ui::SplashLayer::Over(widget);
  if (!layer) return nullptr;
  auto* canvas = new RUCanvas;
  canvas->layer = layer;
  return Begin(&layer->Picture(), canvas);
}

RUCanvas* OpenImageCanvas(int width, int height) {
  if (width < 1 || height < 1) return nullptr;
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) return nullptr;
  image.fill(Qt::black);
  auto* canvas = new RUCanvas;
  canvas->image = std::move(image);
  return Begin(&canvas->image, canvas);
}

void CloseCanvas(RUCanvas* canvas) {
  if (!canvas) return;
  if (canvas->own.isActive()) canvas->own.end();
  if (canvas->layer) canvas->layer->Painted(canvas->touched);
  delete canvas;
}

void Touch(RUCanvas* canvas, const QRect& area) { canvas->touched |= area; }

int ReadCanvas(RUCanvas* canvas, uint32_t* out) {
  if (!canvas || canvas->layer || canvas->painter != &canvas->own || !out) return 0;
  canvas->own.end();  // everything painted so far is in the image
  const QImage& image = canvas->image;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    std::copy(row, row + image.width(), out + static_cast<size_t>(y) * image.width());
  }
  canvas->own.begin(&canvas->image);
  return 1;
}

int WindowRect(void* window, RECT* out) {
  auto* widget = static_cast<QWidget*>(window);
  if (!widget || !out) return 0;
  *out = RECT{0, 0, widget->width(), widget->height()};
  return 1;
}

// The desktop has no background colour of its own here: the selection's colours stand in, text on
// highlight, which every theme keeps readable.
uint32_t SystemColour(int element) {
  const QPalette palette = QGuiApplication::palette();
  switch (element) {
    case RU_COLOR_HIGHLIGHTTEXT: return ToColorRef(palette.color(QPalette::HighlightedText));
    case RU_COLOR_BACKGROUND: return ToColorRef(palette.color(QPalette::Highlight));
    default: return ToColorRef(palette.color(QPalette::Window));
  }
}

void FillRect(RUCanvas* canvas, const RECT& area, uint32_t colour) {
  if (!canvas) return;
  canvas->painter->fillRect(ToQRect(area), ToQColor(colour));
  Touch(canvas, ToQRect(area));
}

void DrawSunkenEdge(RUCanvas* canvas, const RECT& area) {
  if (!canvas) return;
  const QRect r = ToQRect(area);
  Touch(canvas, r);
  const QPalette palette = QGuiApplication::palette();
  QPainter& p = *canvas->painter;
  p.save();  // a lent painter gets its pen back
  p.setPen(palette.color(QPalette::Dark));
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(palette.color(QPalette::Light));
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
  p.restore();
}


void DrawText(RUCanvas* canvas, int x, int y, const char* text, uint32_t colour, const LOGFONTA* font) {
  if (!canvas || !text || !*text) return;
  QPainter& p = *canvas->painter;
  p.save();
  p.setFont(platform::ui::ToQFont(font));
  p.setPen(ToQColor(colour));
  p.setBackgroundMode(Qt::TransparentMode);
  const QFontMetrics metrics(p.font());
  const QString line = QString::fromUtf8(text);
  const QPoint baseline(x, y + metrics.ascent());
  p.drawText(baseline, line);
  p.restore();
  Touch(canvas, metrics.boundingRect(line).translated(baseline).adjusted(-1, -1, 1, 1));
}

int WindowPaintDue(void* window) {
  return platform::ui::SplashLayer::PaintDue(static_cast<const QWidget*>(window)) ? 1 : 0;
}

const RUGuiHooks kQtHooks = {ShowMessage,    OpenWindowCanvas, OpenImageCanvas,
                             CloseCanvas,    ReadCanvas,       WindowRect,
                             SystemColour,   FillRect,         DrawSunkenEdge,
                             DrawText,       platform::ui::ChooseFilmOptions,
                             WindowPaintDue, ShowWarning};

}  // namespace

namespace platform::ui {

QFont ToQFont(const LOGFONTA* description) {
  QFont font = QGuiApplication::font();
  if (!description) return font;
  const size_t faceLength = strnlen(description->lfFaceName, LF_FACESIZE);
  if (faceLength) font.setFamily(QString::fromUtf8(description->lfFaceName, static_cast<qsizetype>(faceLength)));
  const int height = description->lfHeight;
  if (height < 0) {
    font.setPixelSize(-height);  // the characters' own height
  } else if (height > 0) {
    // The whole cell: scale the characters so that ascent and descent together fill it.
    font.setPixelSize(height);
    const int cell = QFontMetrics(font).height();
    if (cell > 0 && cell != height) font.setPixelSize(std::max(1, height * height / cell));
  }
  if (description->lfWeight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp(description->lfWeight, 1, 1000)));
  font.setItalic(description->lfItalic != 0);
  font.setUnderline(description->lfUnderline != 0);
  font.setStrikeOut(description->lfStrikeOut != 0);
  return font;
}

void InstallGuiHooks() { RUSetGuiHooks(&kQtHooks); }

RUCanvas* PainterCanvas(QPainter& painter) {
  if (!painter.isActive()) return nullptr;
  auto* canvas = new RUCanvas;
  canvas->painter = &painter;
  return canvas;
}

}  // namespace platform::ui
