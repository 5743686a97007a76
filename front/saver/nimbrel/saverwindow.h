// The X window the saver draws into: one it was given (xscreensaver's, a preview's), the root
// window, or one of its own (full screen or a plain window). Frames are painted into it with
// put-image at the window's own depth and visual, scaled to its size as it is now; no child window
// and no GL visual is made, so any window of a TrueColor visual will do.
#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The largest request a frame is sent in (a band of whole rows; one row when a row is larger).
constexpr size_t kRequestBytes = 256 * 1024;
// Rows of rowBytes each per request, under the server's own limit too.
int RowsPerRequest(size_t rowBytes, size_t serverLimit);

class CRSaverWindow {
 public:
  CRSaverWindow() = default;
  ~CRSaverWindow();
  CRSaverWindow(const CRSaverWindow&) = delete;
  CRSaverWindow& operator=(const CRSaverWindow&) = delete;

  // Connects to the display ($DISPLAY); false when there is none.
  bool Connect();
  // Takes an existing window; false when the id names no window.
  bool Adopt(uint32_t window);
  uint32_t RootWindow() const;
  // A window of our own: over the whole screen without decorations, or half the screen's size
  // with a title; mapped and raised.
  bool CreateFullScreen();
  bool CreateWindowed(const char* title);

  int Fd() const;
  uint32_t Id() const { return window; }
  int Width() const { return width; }
  // False while the window is unmapped (minimised, or hidden by its owner): no steps are needed.
  bool Shown() const { return shown; }
  int Height() const { return height; }
  void ScreenMode(int* screenWidth, int* screenHeight, int* bitsPerPixel) const;
  // Where the pointer is on the screen; false when it cannot be asked.
  bool PointerAt(int* x, int* y) const;
  void HidePointer();

  // Paints a frame (32-bit pixels, blue lowest, top row first) over the whole window, scaled; the
  // frame is kept for repainting after an expose. False when the window's format cannot be drawn.
  bool Paint(const uint8_t* pixels, int frameWidth, int frameHeight, int stride);
  bool Repaint();  // the last frame again; false without one

  // What the window's events ask of the saver; each call handles every event that is waiting.
  struct Events {
    bool destroyed = false;  // the window is gone (or the display connection broke)
    bool exposed = false;
    bool resized = false;
    bool keyOrButton = false;
    bool moved = false;  // the pointer moved; its screen position in pointerX/Y
    bool closeAsked = false;  // Escape in a window of our own
    int pointerX = 0, pointerY = 0;
  };
  Events TakeEvents();

 private:
  bool Describe();  // size, depth, visual masks and pixel format of the window
  bool CreateOwn(int x, int y, int w, int h, bool overrideRedirect, const char* title);
  // The window's pixel for each value of each colour of a frame, and the bits set in every pixel.
  void MakeColourTables();

  xcb_connection_t* connection = nullptr;
  xcb_screen_t* screen = nullptr;
  uint32_t window = 0;
  bool own = false;
  bool shown = true;
  uint32_t gc = 0;
  int width = 0, height = 0, depth = 0, bitsPerPixel = 0;
  bool lsbFirst = true;
  uint32_t redMask = 0, greenMask = 0, blueMask = 0;
  uint32_t redOf[256] = {}, greenOf[256] = {}, blueOf[256] = {};
  uint32_t opaque = 0;
  std::vector<uint8_t> scaled;
  std::vector<int> columns;  // the byte in a frame's row that each column of the window shows
  std::vector<uint8_t> last;  // the last frame as given, tightly packed
  int lastWidth = 0, lastHeight = 0;
};
