// The Qt side of the libraries' GUI hook table: message boxes, and painting with QPainter into
// widgets and images. A program installs it once its QApplication exists.
#pragma once

namespace platform::ui {

// Fills the core library's hook table with the Qt implementations.
void InstallGuiHooks();

}  // namespace platform::ui
