// Number text of the system's files, independent of the process locale (a GUI may have set a
// decimal comma).
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>

namespace corekit {

// value in fixed-point form with the given decimals, as "%.*f" writes it in the C locale, except
// that "inf" and "nan" get a sign: the number readers take a number from a digit or a sign only,
// so a value written without one would read back as 0.
// Returns the length written; out must hold 400 characters (a float or double at its largest).
template <class F>
size_t FixedText(char* out, size_t size, F value, int decimals) {
  size_t sign = 0;
  if (!std::isfinite(value) && !std::signbit(value) && size > 1) out[sign++] = '+';
  auto res = std::to_chars(out + sign, out + size, value, std::chars_format::fixed, decimals);
  size_t n = res.ec == std::errc() ? static_cast<size_t>(res.ptr - out) : 0;
  if (n < size) out[n] = '\0';
  return n;
}

}  // namespace corekit
