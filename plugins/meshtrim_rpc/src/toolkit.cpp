/*
 * Shows the polygon toolkit as a two-page sheet, the editing page first and the instructions
 * second, and returns when the sheet's run ends.
 */
#include "meshtrim_rpc/toolkit.h"

#include <QApplication>

#include "platform/ui/sheet.h"
#include "sketch.h"

namespace {

using namespace platform::ui;

class CRIntro : public PropertyPage {
 public:
  CRIntro()
      : PropertyPage(133, "How to use this plugin",
                     {{Kind::Label, IDC_STATIC,
                       "Load a RAV mesh with \"open...\". Move through the view with the mouse: drag with the\n"
                       "left button to go forward and sideways, with the right button to turn, and with\n"
                       "Shift and the left button to go up and down.\n\n"
                       "Control and a left click selects the triangle under the pointer, control and a right\n"
                       "click takes it out of the selection. The buttons then act on the selected triangles\n"
                       "(on all of them when none is selected): color, texture and wrap, make fan, make flat,\n"
                       "delete, properties.\n\n"
                       "\"render\" shows the mesh as it will look in a world. Save the result with \"save as...\"."}}) {}
};

}  // namespace

int RunPolygonToolkit(const char* source, const char* destination, QWidget* parent) {
  // Qt widgets need an application object, so nothing opens without one. The result is 1 here too
  // and does not tell the caller whether a sheet was shown.
  if (!QApplication::instance()) return 1;
  PropertySheet sheet("RAV polygon toolkit", parent);
  CRSketch sketch;
  CRIntro intro;
  // A std::string must not be built from a null pointer, so a null path becomes an empty one. Both
  // paths are in place before Run starts the sheet.
  sketch.source = source ? source : "";
  sketch.destination = destination ? destination : "";
  sheet.AddPage(&sketch);
  sheet.AddPage(&intro);
  sheet.Run();
  return 1;
}
