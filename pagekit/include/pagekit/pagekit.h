// Slides of a presentation and the presentation file (".prt") that holds them.
//
// A presentation file is text, one tagged segment per line (CR LF written, CR LF or LF read):
//   [PBX] version text, [WLT] title, [WTX] presentation text, [MTH] fourth text,
//   then per slide: "[FRM]", [SID] slide number, [HID] frame number, [HOV] hover text,
//   [PTX] picture text, [BIT] bitmap, [GOT] go-to list, "[MRF]".
#pragma once

#include <list>

// Field sizes, terminator included; longer texts are cut to fit.
inline constexpr int PK_HOVER_SIZE = 513;
inline constexpr int PK_PICTURE_SIZE = 1025;
inline constexpr int PK_BITMAP_SIZE = 261;
inline constexpr int PK_GOTO_SIZE = 257;

// Sizes of the reader's text buffers: the version text and the three others.
inline constexpr int PK_VERSION_SIZE = 32;
inline constexpr int PK_TEXT_SIZE = 260;

// One slide: a plain record, copied by value into lists.
class CPagekit {
 public:
  // Frame number -1 and the four texts empty; the slide number stays as it is. Returns true.
  bool SLInitialise();
  // A slide holds nothing to release: always false.
  bool SLTerminate();

  // Setters cut texts to fit their field; getters copy into a buffer of the field's size.
  // Each returns true (false only for a null pointer).
  bool SLSetSlideNumber(int number);
  bool SLGetSlideNumber(int* number) const;
  bool SLSetFrameNumber(int number);
  bool SLGetFrameNumber(int* number) const;
  bool SLSetHoverText(const char* text);
  bool SLGetHoverText(char* text) const;
  bool SLSetPictureText(const char* text);
  bool SLGetPictureText(char* text) const;
  bool SLSetBitmap(const char* text);
  bool SLGetBitmap(char* text) const;
  bool SLSetGoToList(const char* text);
  bool SLGetgoToList(char* text) const;

  // Each relation must hold for both the slide number and the frame number, so a pair that
  // shares one number and differs in the other is neither == nor !=.
  bool operator==(const CPagekit& other) const;
  bool operator!=(const CPagekit& other) const;
  bool operator<(const CPagekit& other) const;
  bool operator<=(const CPagekit& other) const;
  bool operator>(const CPagekit& other) const;
  bool operator>=(const CPagekit& other) const;

 private:
  // Start values are those of an initialised slide numbered 0, so that a fresh copy is defined.
  int slideNumber = 0;
  int frameNumber = -1;
  char hoverText[PK_HOVER_SIZE] = {};
  char pictureText[PK_PICTURE_SIZE] = {};
  char bitmap[PK_BITMAP_SIZE] = {};
  char goToList[PK_GOTO_SIZE] = {};
};

// Writes the four texts (null counts as empty) and the slides, first to last, to path; the file
// is replaced whole or not at all. False when it cannot be written.
bool LXWritePresentationToFile(const char* path, std::list<CPagekit>* slides, const char* version,
                               const char* title, const char* text, const char* fourth);

// Reads path, appending its slides to slides (the list is not emptied) and filling the texts it
// holds: version (PK_VERSION_SIZE characters), title, text and fourth (PK_TEXT_SIZE each); a text
// the file lacks is left as it was. A slide is added at its "[MRF]" line; a slide without [SID]
// takes the number of the slide before it. True when the file opened and held a known tag.
bool LXReadPresentationFromFile(const char* path, std::list<CPagekit>* slides, char* version,
                                char* title, char* text, char* fourth);
