#include "stringtable.h"

#include <map>

namespace outlinepad {

namespace {

constexpr const char* kSaveChangesText =
    "The stencil has changed since the last save.\nClick Yes to save the changes.\nClick No to discard the changes.";

const std::map<int, const char*>& Table() {
  static const std::map<int, const char*> table = {
      {kStrDocument, "Talvo 2D Stencil Editor"},
      {kStrPaneCoordinatesWidth, "x=-0.00,y=-0.00"},
      {kStrPaneModeWidth, "CREATE"},
      {kStrSaveChangesTitle, "Save Stencil Changes?"},
      {kStrSaveChanges, kSaveChangesText},
      {kStrHelpTitle, "Help for Talvo 2D Stencil Editor"},
      {kStrHelpNotInstalled, "Talvo is not properly installed.  Please \nre-install Talvo to get access to Help."},
      {kStrSaveChangesOnClose, kSaveChangesText},
      {kStrFormatTitle, "Talvo 2D Stencil Editor - ERROR"},
      {kStrFormat, "Stencil Editor does not recognise the format of this file"},
      {kStrNoVerticesTitle, "Stencil Has No Vertices"},
      {kStrNoVertices,
       "You cannot save this stencil because there is\n no first vertex. Use File/New to start a new stencil."},
      {kStrNewStencilTitle, "Creating a new stencil"},
      {kStrNewStencil,
       "Click in the display area to add a new vertex.\nClick on the first vertex to get into Drag Mode."},
      {kStrModifyTitle, "To modify a stencil"},
      {kStrModify, "Click on a vertex to select it.\nDrag the vertex to change its position."},
      {kStrModeDrag, "DRAG"},
      {kStrModeCreate, "CREATE"},
      {kStrInvalidTitle, "Cannot save an invalid stencil"},
      {kStrInvalid, "This stencil has overlapped\nedges and cannot be saved."},
      {kStrTessellationTitle, "Failed To Generate Tessellation"},
      {kStrTessellation, "The stencil has overlapping edges\nand cannot be tessellated."},
      {kStrCannotSaveTitle, "Cannot save the stencil"},
      {kStrCannotWrite, "The stencil could not be written to\n%s"},
      {kStrPathTooLong, "This path is longer than 260 characters:\n%s\nChoose a shorter one."},
      {kStrReplaceTitle, "Replace the file?"},
      {kStrReplace, "%s already exists.\nDo you want to replace it?"},
      {kStrCloseInvalidTitle, "Cannot save an invalid stencil"},
      {kStrCloseInvalid,
       "This stencil has changed but is not valid, so it cannot be saved.\nClose it and lose the changes?"},
      {kStrCannotOpen, "%s\nThis file cannot be opened."},
      {kStrPrintTitle, "Cannot print"},
      {kStrNoSuchPrinter, "There is no printer named %s."},
      {kStrNoPrinter, "No printer is installed."},
      {kStrPrintFailed, "The stencil could not be printed."},
      {kStrValidTitle, "Is Stencil Valid?"},
      {kStrValid, "OK. Stencil is valid."},
      {kStrTooFewVertices, "The stencil is not valid.\nIt must have two or more vertices to be valid."},
      {kStrCrossedEdges, "The stencil is not valid.\nIt cannot have any crossed edges."},
      {kStrBlank, "Blank"},
      {kStrSquare, "Square"},
      {kStrStar, "Star"},
      {kStrLeaf, "Leaf"},
      {kStrShapeFilter, "Talvo Shape Files (*.rsf)"},
      {kStrChooseShape, "Choose a Shape File to Edit"},
      {kStrCircle, "Circle"},
      {kStrSemiCircle, "SemiCircle"},
      {kStrRectangle, "Rectangle"},
      {kStrEllipse, "Ellipse"},
      {kStrTriangle, "Triangle"},
      {kStrBitmapFilter, "Bitmap files (*.bmp)"},
      // Status-bar prompts and tooltips of the commands.
      {57600, "Create a new stencil\nNew"},
      {32775, "Open an existing shape file\nOpen"},
      {32776, "Save the stencil to its shape file\nSave"},
      {32777, "Save the stencil to a shape file of another name\nSave As"},
      {57665, "Quit the stencil editor\nExit"},
      {57643, "Undo the last change\nUndo"},
      {32771, "Add a new vertex after the selected vertex\nAdd"},
      {32772, "Delete the selected vertex\nDelete Vertex"},
      {32773, "Show and change the selected vertex's coordinates\nProperties"},
      {32789, "Tell whether the stencil can be saved\nIs Stencil Valid?"},
      {32795, "Mirror the stencil across the vertical axis\nFlip Vertical"},
      {32796, "Mirror the stencil across the horizontal axis\nFlip Horizontal"},
      {32797, "Move the stencil to the other side of the vertical axis\nShift Vertical"},
      {32798, "Move the stencil to the other side of the horizontal axis\nShift Horizontal"},
      {32803, "Move the stencil to be over the origin\nCenter"},
      {32806, "An outline keeps at least three vertices\nDelete Vertex"},
      {59392, "Show or hide the toolbar\nToggle Toolbar"},
      {59393, "Show or hide the status bar\nToggle Status Bar"},
      {32786, "Show or hide the grid\nGrid"},
      {32808, "Choose the colour of the grid\nGrid Color"},
      {32809, "Choose the colour of the stencil's lines\nLine Color"},
      {32774, "Show or hide the background picture\nBackground"},
      {32807, "Choose a background picture to trace points over\nSelect Background"},
      {32792, "Show the stencil's triangles, or go back to editing it\nTessellation"},
      {57670, "Open the help pages\nHelp"},
      {57664, "Show the program's version\nAbout"},
  };
  return table;
}

std::string Half(int commandId, bool second) {
  const std::string text = String(commandId);
  const size_t cut = text.find('\n');
  if (cut == std::string::npos) return second ? "" : text;
  return second ? text.substr(cut + 1) : text.substr(0, cut);
}

}  // namespace

const char* String(int id) {
  const auto& table = Table();
  const auto found = table.find(id);
  return found == table.end() ? "" : found->second;
}

std::string Format(int id, const std::string& value) {
  std::string text = String(id);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

std::string Prompt(int commandId) { return Half(commandId, false); }
std::string Tooltip(int commandId) { return Half(commandId, true); }

}  // namespace outlinepad
