// CRmIcon: the icon loader a render driver keeps for its life, with its texture side and its
// error and comment. Icons are read into square texture images like bitmaps.
#pragma once

#include "picturekit/imagebase.h"

enum { RI_COMMENT_SIZE = 264 };

class CRmIcon : public CPicturekit {
 public:
  CRmIcon() {}
  ~CRmIcon() {}

  // Keeps the module and the window the icons are for, the depth and the texture side; 1.
  int RIInitialise(void* instance, void* window, int colourBits, int resolution);
  int RISetBitmapResolution(int resolution);
  int RISetError(int error);
  int RIGetError(int* out);  // 0 while the error id is 5 (none)
  int RISetComment(const char* text);

 private:
  void* instance = nullptr;
  void* window = nullptr;
  int colourBits = 0;
  int resolution = 0;
  int error = 5;
  char comment[RI_COMMENT_SIZE] = {};
};
