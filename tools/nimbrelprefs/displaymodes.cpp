/*
 * Asks the X server that DISPLAY names for its default screen's modes and turns them into text for
 * a list.
 */
#include "displaymodes.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace nimbrelprefs {

std::vector<std::string> X11DisplayModes() {
  std::vector<std::string> modes;
  // Closes the connection on every return path; the RandR resources are freed by hand before that.
  std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) return modes;
  int eventBase = 0, errorBase = 0;
  if (!XRRQueryExtension(display.get(), &eventBase, &errorBase)) return modes;
  const int screen = DefaultScreen(display.get());
  const int depth = DefaultDepth(display.get(), screen);
  XRRScreenResources* resources = XRRGetScreenResources(display.get(), RootWindow(display.get(), screen));
  if (!resources) return modes;
  for (int i = 0; i < resources->nmode; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "%ux%u %d bit", resources->modes[i].width, resources->modes[i].height, depth);
    // Modes that differ only in refresh rate give the same text, so a text already listed is
    // skipped; the server's order stays.
    if (std::find(modes.begin(), modes.end(), text) == modes.end()) modes.emplace_back(text);
  }
  XRRFreeScreenResources(resources);
  return modes;
}

}  // namespace nimbrelprefs
