// The editor's own pictures (drawn by data/outlinepad/make_pictures.py, built in as resources):
// the marks the outline is drawn with, the drawing cursor, the program's icon and the toolbar's
// buttons.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>

namespace outlinepad {

enum MarkId : int {
  kMarkOrigin = 132,
  kMarkCurrent = 133,  // the current or selected vertex
  kMarkVertex = 134,
  kMarkCorner = 135,   // a triangle's corner in the tessellation view
};
inline constexpr int kMarkSide = 32;

// A mark, 32 by 32 with a transparent surround.
const QImage& Mark(int id);
// Cursor 133: a cross whose hot spot is its middle.
QCursor DrawingCursor();
// Icon 128.
QIcon ProgramIcon();
// The toolbar's button pictures (16 by 15) in the toolbar's order, separators left out.
QIcon ToolbarPicture(int index);
inline constexpr int kToolbarPictures = 17;

}  // namespace outlinepad
