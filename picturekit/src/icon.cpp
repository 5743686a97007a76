/*
 * Keeps the icon object's settings, comment and error id. RIInitialise stores 5 as the error,
 * which RIGetError treats as none, returning 0 until RISetError stores another id.
 */
#include "picturekit/icon.h"

#include <cstring>

int CRmIcon::RIInitialise(void* instanceIn, void* windowIn, int bits, int side) {
  MGInitialise();
  instance = instanceIn;
  window = windowIn;
  colourBits = bits;
  resolution = side;
  error = 5;
  comment[0] = '\0';
  return 1;
}

int CRmIcon::RISetBitmapResolution(int side) {
  resolution = side;
  return 1;
}

int CRmIcon::RISetError(int id) {
  error = id;
  return 1;
}

int CRmIcon::RIGetError(int* out) {
  if (error == 5) return 0;
  if (out) *out = error;
  return 1;
}

int CRmIcon::RISetComment(const char* text) {
  std::strncpy(comment, text ? text : "", RI_COMMENT_SIZE - 1);
  // strncpy writes no terminator when the text fills the space.
  comment[RI_COMMENT_SIZE - 1] = '\0';
  return 1;
}
