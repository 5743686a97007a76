/*
 * Holds the texts, progress, colours and layout mode of a splash window and paints them through
 * the GUI hooks. Most setters store a value and return what Changed gives; SPSetComment and
 * SPIncrementProgress only store, so their effect shows at a later paint. SPPaint() opens the
 * window's canvas, lets SPPaint(canvas) draw on it and closes it again.
 */
#include "corekit/splash.h"

#include <cmath>

#include "textcopy.h"

using corekit::CopyBounded;

int CRSplash::SPInitialise() {
  enabled = 0;
  window = nullptr;
  displayMode = 0;
  text[0] = comment[0] = extra[0] = '\0';
  progress = -1;
  maximum = 100;
  backgroundColour = textColour = 0;
  return Changed(1);
}

int CRSplash::SPEnable(int on) {
  enabled = on;
  return Changed(0);
}

int CRSplash::SPSetText(const char* t) {
  CopyBounded(text, t ? t : "", RU_MAX_PATH);
  return Changed(1);
}

int CRSplash::SPSetComment(const char* t) {
  CopyBounded(comment, t ? t : "", RU_MAX_PATH);
  return 1;
}

int CRSplash::SPSetExtra(const char* t) {
  CopyBounded(extra, t ? t : "", RU_MAX_PATH + 1);
  return Changed(1);
}

int CRSplash::SPSetProgress(int p) {
  progress = p;
  return Changed(1);
}

int CRSplash::SPIncrementProgress() {
  // Wraps round past the maximum: with 100, 99 goes to 100 and 100 goes to 0. The hidden state -1
  // becomes 0, which makes the bar appear.
  progress = progress + 1 > maximum ? 0 : progress + 1;
  return 1;
}

int CRSplash::SPSetMax(int m) {
  maximum = m;
  return Changed(1);
}

int CRSplash::SPSetHwnd(void* w) {
  window = w;
  return Changed(1);
}

int CRSplash::SPSetDisplayMode(int mode) {
  displayMode = mode;
  return Changed(1);
}

int CRSplash::SPPaint() {
  if (!enabled) return 1;
  const RUGuiHooks& gui = RUGetGuiHooks();
  // Once a paint has set progressOnly, further calls draw only when the hooks report that the
  // window is due.
  if (progressOnly && !gui.windowPaintDue(window)) return 1;  // a later step paints it
  RUCanvas* canvas = gui.openWindowCanvas(window);
  if (!canvas) return 0;
  int result = SPPaint(canvas);
  gui.closeCanvas(canvas);
  progressOnly = true;
  return result;
}

void CRSplash::Line(RUCanvas* canvas, int x, int y, const char* line) {
  if (line[0]) RUGetGuiHooks().drawText(canvas, x, y, line, textColour, nullptr);
}

int CRSplash::SPPaint(RUCanvas* canvas) {
  if (!enabled) return 1;
  if (!canvas) return 0;
  const RUGuiHooks& gui = RUGetGuiHooks();
  textColour = gui.systemColour(RU_COLOR_HIGHLIGHTTEXT);
  backgroundColour = gui.systemColour(RU_COLOR_BACKGROUND);
  // The complement differs from the background in every bit, so text and bar never get the same
  // colour value as what lies behind them.
  if (textColour == backgroundColour) textColour = ~backgroundColour;

  if (displayMode == 0) {
    RECT all{0, 0, 0, 0};
    if (!gui.windowRect(window, &all)) all = RECT{0, 0, 0, 0};
    gui.fillRect(canvas, all, backgroundColour);
  } else if (displayMode == 1) {
    gui.drawSunkenEdge(canvas, RECT{188, 96, 416, 174});
    gui.fillRect(canvas, RECT{192, 100, 192 + 220, 100 + 70}, backgroundColour);
  } else {
    gui.drawSunkenEdge(canvas, RECT{188, 196, 416, 224});
    gui.fillRect(canvas, RECT{192, 200, 192 + 220, 200 + 20}, backgroundColour);
  }

  if (displayMode == 2) {
    Line(canvas, 200, 200, extra);
    return 1;
  }
  Line(canvas, 200, 100, text);
  if (progress != -1) {
    // A zero maximum or a wild progress must not turn into an undefined conversion.
    double w = static_cast<double>(progress) / maximum * 200.0;
    // 0 / 0 gives not-a-number, which fmin and fmax would turn into a full 1e6 width, so it is
    // caught before the clamp. 5 / 0 gives infinity and is clamped.
    if (std::isnan(w)) w = 0;
    w = std::fmax(-1e6, std::fmin(1e6, w));
    gui.drawSunkenEdge(canvas, RECT{196, 121, 404, 149});
    // The full bar is 200 wide: progress 50 of 100 fills from x 200 to 300.
    gui.fillRect(canvas, RECT{200, 125, 200 + static_cast<int>(w), 145}, textColour);
  }
  Line(canvas, 200, 150, comment);
  return 1;
}
