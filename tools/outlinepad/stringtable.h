// The stencil editor's string table: message-box titles and texts, pane texts, template names,
// browse filters, and each command's status-bar prompt and tooltip ("prompt\ntooltip") under the
// command's id.
#pragma once

#include <string>

namespace outlinepad {

enum StringId : int {
  kStrDocument = 128,            // the window title's program name
  kStrPaneCoordinatesWidth = 101,
  kStrPaneModeWidth = 102,
  kStrSaveChangesTitle = 103,
  kStrSaveChanges = 104,
  kStrHelpTitle = 105,
  kStrHelpNotInstalled = 106,
  kStrSaveChangesOnClose = 107,
  kStrFormatTitle = 109,
  kStrFormat = 110,
  kStrNoVerticesTitle = 111,
  kStrNoVertices = 112,
  kStrNewStencilTitle = 129,
  kStrNewStencil = 130,
  kStrModifyTitle = 131,
  kStrModify = 132,
  kStrModeDrag = 133,
  kStrModeCreate = 134,
  kStrInvalidTitle = 135,
  kStrInvalid = 136,
  kStrTessellationTitle = 137,
  kStrTessellation = 138,
  // Our own additions: messages for what the editor refuses or cannot do.
  kStrCannotSaveTitle = 150,
  kStrCannotWrite = 151,        // %s: the path
  kStrPathTooLong = 152,        // %s: the path
  kStrReplaceTitle = 153,
  kStrReplace = 154,            // %s: the path
  kStrCloseInvalidTitle = 155,
  kStrCloseInvalid = 156,
  kStrCannotOpen = 158,         // %s: the path; title kStrDocument
  kStrPrintTitle = 159,
  kStrNoSuchPrinter = 160,      // %s: the printer's name
  kStrNoPrinter = 161,
  kStrPrintFailed = 162,
  kStrValidTitle = 57671,
  kStrValid = 57672,
  kStrTooFewVertices = 57673,
  kStrCrossedEdges = 57674,
  kStrBlank = 61446,
  kStrSquare = 61447,
  kStrStar = 61448,
  kStrLeaf = 61449,
  kStrShapeFilter = 61450,
  kStrChooseShape = 61451,
  kStrCircle = 61453,
  kStrSemiCircle = 61454,
  kStrRectangle = 61455,
  kStrEllipse = 61456,
  kStrTriangle = 61457,
  kStrBitmapFilter = 61458,
};

// The text of a string; "" for a number the table does not hold.
const char* String(int id);
// The string with its one "%s" replaced by value.
std::string Format(int id, const std::string& value);
// The parts of a command's string: the status-bar prompt and the tooltip ("" when missing).
std::string Prompt(int commandId);
std::string Tooltip(int commandId);

}  // namespace outlinepad
