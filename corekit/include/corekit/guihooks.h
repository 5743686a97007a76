// What the libraries need of a user interface. The program's GUI module fills the table at start;
// a program without one (and every test) keeps the default or installs a headless table.
#pragma once

#include <cstdint>

#include "corekit/fontrecord.h"
#include "platform/sys/rect.h"

// Where painting goes: a window's surface or an image, made and defined by the GUI module.
struct RUCanvas;

// Display elements whose colour the painting asks for.
enum { RU_COLOR_BACKGROUND = 1, RU_COLOR_HIGHLIGHTTEXT = 14 };

struct RUGuiHooks {
  // Shows text in a modal message box with an OK button and returns when the user closes it.
  void (*showMessage)(const char* caption, const char* text);

  // Painting. Colours are 0x00BBGGRR. A canvas is opened, painted and closed on one thread.
  // A canvas for painting into window now; nullptr when it cannot be had.
  RUCanvas* (*openWindowCanvas)(void* window);
  // A width x height image canvas, every pixel black; nullptr for an empty size.
  RUCanvas* (*openImageCanvas)(int width, int height);
  // Ends the painting; a window's canvas shows what was painted.
  void (*closeCanvas)(RUCanvas* canvas);
  // An image canvas's pixels, top row first, each 0xXXRRGGBB (blue in the lowest byte); 0 for a
  // window's canvas. out holds width x height values.
  int (*readCanvas)(RUCanvas* canvas, uint32_t* out);
  // The window's whole area in its own coordinates; 0 when it cannot be had.
  int (*windowRect)(void* window, RECT* out);
  // The user's colour for a display element (RU_COLOR_...).
  uint32_t (*systemColour)(int element);
  void (*fillRect)(RUCanvas* canvas, const RECT& area, uint32_t colour);
  // A sunken one-pixel frame just inside area.
  void (*drawSunkenEdge)(RUCanvas* canvas, const RECT& area);
  // One line of text, its cell's top-left corner at (x, y), on a transparent background; font
  // nullptr is the system font.
  void (*drawText)(RUCanvas* canvas, int x, int y, const char* text, uint32_t colour,
                   const LOGFONTA* font);

  // Asks which codec recorded films are written with (0 uncompressed, 1 motion JPEG, *codec
  // holding the current choice): 1 with *codec set when the user confirmed, 0 when cancelled.
  int (*chooseFilmOptions)(int* codec);

  // Whether a painting of window now would reach the screen at once: 0 while the window shows
  // its paintings at most once a refresh of the screen and has shown one within this refresh.
  int (*windowPaintDue)(void* window);

  // As showMessage, with the warning icon: something the user asked for has failed.
  void (*showWarning)(const char* caption, const char* text);
};

// Installs the table. Members left null keep the default: messages go to standard error, and
// nothing can be painted (no canvas opens, colours are black).
void RUSetGuiHooks(const RUGuiHooks* hooks);
const RUGuiHooks& RUGetGuiHooks();
