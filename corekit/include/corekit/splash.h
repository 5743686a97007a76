// CRSplash: the start-up and progress display: a background, a box, up to three lines of text and
// a progress bar, painted into the front end's window (or a canvas it paints with) through the GUI
// hook table.
#pragma once

#include <cstdint>

#include "corekit/guihooks.h"
#include "corekit/limits.h"

class CRSplash {
 public:
  CRSplash() {}
  ~CRSplash() {}

  int SPInitialise();
  int SPEnable(int on);  // returns 0
  int SPSetText(const char* text);
  int SPSetComment(const char* text);
  int SPSetExtra(const char* text);
  int SPSetProgress(int progress);  // -1 hides the bar
  int SPIncrementProgress();        // past the maximum it starts again at 0
  int SPSetMax(int maximum);
  int SPSetHwnd(void* window);
  // 0 the whole window, 1 a text box with the progress bar, 2 a small box with the extra line;
  // other values paint the small box with the texts and bar of mode 1.
  int SPSetDisplayMode(int mode);
  // Paints into the window now; 1 at once when disabled, 0 when the window cannot be painted.
  // When only the progress and the comment moved on since the last painting and the window has
  // just shown one (the GUI's windowPaintDue), the painting waits for a later call: a load that
  // steps the bar for every item paints at most once a refresh of the screen.
  int SPPaint();
  // Paints with a canvas the caller opened; 1 at once when disabled, 0 without a canvas.
  int SPPaint(RUCanvas* canvas);

 private:
  void Line(RUCanvas* canvas, int x, int y, const char* text);
  int Changed(int result) {
    progressOnly = false;
    return result;
  }

  int enabled = 0;
  void* window = nullptr;
  int displayMode = 0;
  char text[RU_MAX_PATH + 1] = {};
  char comment[RU_MAX_PATH + 1] = {};
  char extra[RU_MAX_PATH + 2] = {};
  int progress = -1;
  int maximum = 100;
  uint32_t backgroundColour = 0;
  uint32_t textColour = 0;
  bool progressOnly = false;  // painted, and since then only the progress and the comment changed
};
