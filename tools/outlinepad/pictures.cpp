#include "pictures.h"

#include <QPixmap>
#include <array>

// The pictures are built into the editor's static library: their initialiser runs on first use.
static void InitPictureResources() { Q_INIT_RESOURCE(outlinepad); }

namespace outlinepad {

namespace {

void EnsureResources() {
  static const bool done = (InitPictureResources(), true);
  (void)done;
}

constexpr int kButtonWidth = 16;
constexpr int kButtonHeight = 15;

QImage Load(const char* resource) {
  EnsureResources();
  return QImage(QString::fromLatin1(resource)).convertToFormat(QImage::Format_ARGB32);
}

// Resources are read once; a missing one is a null image, drawn as nothing.
const QImage& MarkStrip() {
  static const QImage strip = Load(":/outlinepad/marks.xpm");
  return strip;
}

const QImage& ToolbarStrip() {
  static const QImage strip = Load(":/outlinepad/toolbar.xpm");
  return strip;
}

}  // namespace

const QImage& Mark(int id) {
  static std::array<QImage, 4> marks;
  const int index = id - kMarkOrigin;
  if (index < 0 || index >= static_cast<int>(marks.size())) {
    static const QImage none;
    return none;
  }
  if (marks[index].isNull()) marks[index] = MarkStrip().copy(index * kMarkSide, 0, kMarkSide, kMarkSide);
  return marks[index];
}

QCursor DrawingCursor() {
  EnsureResources();
  const QPixmap picture(QStringLiteral(":/outlinepad/cursor.xpm"));
  if (picture.isNull()) return QCursor(Qt::CrossCursor);
  return QCursor(picture, picture.width() / 2, picture.height() / 2);
}

QIcon ProgramIcon() {
  EnsureResources();
  return QIcon(QStringLiteral(":/outlinepad/outlinepad.xpm"));
}

QIcon ToolbarPicture(int index) {
  const QImage& strip = ToolbarStrip();
  if (index < 0 || (index + 1) * kButtonWidth > strip.width()) return {};
  return QIcon(QPixmap::fromImage(strip.copy(index * kButtonWidth, 0, kButtonWidth, kButtonHeight)));
}

}  // namespace outlinepad
