/*
 * Keeps a slide's texts in fixed arrays and moves them in and out by bounded copies. The text
 * setters and getters hand their field to two templates that take the limit from the array's own
 * size, and a null pointer gives false with nothing changed. The comparisons look at the two
 * numbers alone.
 */
#include <cstddef>

#include "corekit/texthelp.h"
#include "pagekit/pagekit.h"

namespace {

template <size_t N>
bool SetText(char (&field)[N], const char* text) {
  if (!text) return false;
  // For the hover text N is 513, so at most 512 characters are copied and one place is left for
  // the terminator.
  RUSafeStrncpy(field, text, static_cast<int>(N - 1));
  return true;
}

// The size of out cannot be checked here: it must have room for N characters, 261 for the bitmap.
template <size_t N>
bool GetText(const char (&field)[N], char* out) {
  if (!out) return false;
  RUSafeStrncpy(out, field, static_cast<int>(N - 1));
  return true;
}

}  // namespace

bool CPagekit::SLInitialise() {
  frameNumber = -1;
  // Each text ends at its first character; older characters stay behind it in the array, so slides
  // must not be compared byte by byte.
  hoverText[0] = '\0';
  pictureText[0] = '\0';
  bitmap[0] = '\0';
  goToList[0] = '\0';
  return true;
}

bool CPagekit::SLTerminate() { return false; }

bool CPagekit::SLSetSlideNumber(int number) {
  slideNumber = number;
  return true;
}

bool CPagekit::SLGetSlideNumber(int* number) const {
  if (!number) return false;
  *number = slideNumber;
  return true;
}

bool CPagekit::SLSetFrameNumber(int number) {
  frameNumber = number;
  return true;
}

bool CPagekit::SLGetFrameNumber(int* number) const {
  if (!number) return false;
  *number = frameNumber;
  return true;
}

bool CPagekit::SLSetHoverText(const char* text) { return SetText(hoverText, text); }
bool CPagekit::SLGetHoverText(char* text) const { return GetText(hoverText, text); }
bool CPagekit::SLSetPictureText(const char* text) { return SetText(pictureText, text); }
bool CPagekit::SLGetPictureText(char* text) const { return GetText(pictureText, text); }
bool CPagekit::SLSetBitmap(const char* text) { return SetText(bitmap, text); }
bool CPagekit::SLGetBitmap(char* text) const { return GetText(bitmap, text); }
bool CPagekit::SLSetGoToList(const char* text) { return SetText(goToList, text); }
bool CPagekit::SLGetgoToList(char* text) const { return GetText(goToList, text); }

bool CPagekit::operator==(const CPagekit& o) const {
  return slideNumber == o.slideNumber && frameNumber == o.frameNumber;
}
bool CPagekit::operator!=(const CPagekit& o) const {
  return slideNumber != o.slideNumber && frameNumber != o.frameNumber;
}
// For slide and frame numbers (1, 5) and (2, 3), <, <=, > and >= are all false, so none can stand
// in for the negation of another.
bool CPagekit::operator<(const CPagekit& o) const {
  return slideNumber < o.slideNumber && frameNumber < o.frameNumber;
}
bool CPagekit::operator<=(const CPagekit& o) const {
  return slideNumber <= o.slideNumber && frameNumber <= o.frameNumber;
}
bool CPagekit::operator>(const CPagekit& o) const {
  return slideNumber > o.slideNumber && frameNumber > o.frameNumber;
}
bool CPagekit::operator>=(const CPagekit& o) const {
  return slideNumber >= o.slideNumber && frameNumber >= o.frameNumber;
}
