// AT patterns come from statement files: any text parses into the dialog's lists, and what the
// lists compose is a full pattern that parses back to itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "atpattern.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string stored(reinterpret_cast<const char*>(data), size);
  oxelpad::AtState state = oxelpad::AllAtState(2046);
  oxelpad::ParsePattern(stored, state);
  const std::string composed = oxelpad::ComposePattern(state);
  if (composed.size() != 17) std::abort();
  oxelpad::AtState again = oxelpad::AllAtState(2046);
  oxelpad::ParsePattern(composed, again);
  if (oxelpad::ComposePattern(again) != composed) std::abort();
  oxelpad::CheckPattern(stored);
  oxelpad::SpinStep(stored, static_cast<int>(size % 3) - 1);
  return 0;
}
