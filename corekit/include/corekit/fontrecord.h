// A font description as the font file and the text drawing keep it: the 60-byte record of the
// old system, with 32-bit numbers whatever long is, so that files keep their layout.
#pragma once

#include <cstdint>

enum { LF_FACESIZE = 32 };
enum { FW_NORMAL = 400, FW_BOLD = 700 };

struct LOGFONTA {
  int32_t lfHeight;  // above 0: the cell height; below 0: the character height, in pixels
  int32_t lfWidth;
  int32_t lfEscapement;
  int32_t lfOrientation;
  int32_t lfWeight;  // 0 (any), 400 normal, 700 bold
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];  // empty: the system chooses the face
};
static_assert(sizeof(LOGFONTA) == 60);
typedef LOGFONTA LOGFONT;
