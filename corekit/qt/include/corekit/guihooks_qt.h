// The Qt side of the libraries' GUI hook table: message boxes, painting with QPainter into
// widgets and images, and the film options dialog. A program installs it once its QApplication exists.
#pragma once

class QPainter;
struct RUCanvas;

namespace platform::ui {

// Fills the core library's hook table with the Qt implementations.
void InstallGuiHooks();

// A canvas that paints with a painter at work, such as a widget's in its paint event; close it
// with the hook table's closeCanvas before the painter ends. nullptr for an inactive painter.
RUCanvas* PainterCanvas(QPainter& painter);

}  // namespace platform::ui
