// The polygon toolkit: meshtrim_rpc's configuration window, a sheet in which the user loads a RAV
// mesh, looks at it in a live view rendered by the OpenGL driver, selects triangles with the mouse,
// edits them (colour, texture, wrap, fan, flatten, delete, each triangle's properties) and saves
// the mesh under a new name.
#pragma once

class QWidget;

// Runs the sheet modally on copies of the plug-in's source and destination names (the mesh to open
// and where "save as..." starts); they do not flow back. Always 1. Without a QApplication in the
// host nothing is shown.
int RunPolygonToolkit(const char* source, const char* destination, QWidget* parent = nullptr);
