// Texts from a page into a record's fixed fields: cut to the field's width on a UTF-8 character
// boundary, always terminated.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "corekit/textcopy.h"

namespace common {

// Copies at most width bytes of text (and never more than the field holds) into field.
template <size_t N>
void CopyField(char (&field)[N], const std::string& text, size_t width = N - 1) {
  corekit::CopySpan(field, text.data(), text.size(), std::min(width, N - 1));
}

}  // namespace common
