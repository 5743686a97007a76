// The presentation file's reader and writer on an open stream, for the path functions and for
// feeding the reader from memory.
#pragma once

#include <cstdio>
#include <list>

#include "pagekit/pagekit.h"

namespace pagekit {

// Reads lines until the end of file; the texts and the list as LXReadPresentationFromFile fills
// them. True when a line began with a known tag and every slide could be kept.
bool ReadPresentation(FILE* file, std::list<CPagekit>* slides, char* version, char* title,
                      char* text, char* fourth);

// Writes the whole presentation with CR LF line ends; false when a write failed.
bool WritePresentation(FILE* file, const std::list<CPagekit>* slides, const char* version,
                       const char* title, const char* text, const char* fourth);

}  // namespace pagekit
