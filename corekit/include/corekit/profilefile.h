// Profile files (sections of key=value lines) and the font file of the title tips.
#pragma once

#include <cstdint>

#include "corekit/fontrecord.h"

// The value of the first entry line in section that begins with key (case counts) and does not
// go on with a letter or digit: the rest of the line after the blanks and '=' signs that follow
// the key, cut to RU_MAX_PATH characters. The header line matches the section text once remarks
// (from ';' or '#') and trailing white space are cut off; the section ends at the next line that
// begins with the section text's first character. 0 for an empty file name, a file that cannot be
// opened, a missing section or a missing key.
int RMUGetProfileString(const char* file, const char* section, const char* key, char* out);
// Appends "key=value" to the end of the file (creating it), after a new section header when the
// section is not in the file. An earlier entry of the key stays and is the one readers find.
int RMUSetProfileString(const char* file, const char* section, const char* key, const char* value);

// The font file: 220 bytes, the build number and four numbers as 32-digit zero-padded decimal
// texts, then the font record. Saving replaces the file whole; loading reads what is there, a
// short or damaged file giving zeros where text is missing.
int RUSaveFontFile(const char* file, const LOGFONTA* font, uint32_t textColour,
                   uint32_t backgroundColour, int32_t first, int32_t second);
int RULoadFontFile(const char* file, LOGFONTA* font, uint32_t* textColour,
                   uint32_t* backgroundColour, int32_t* first, int32_t* second);
