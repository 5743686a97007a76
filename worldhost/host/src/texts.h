// Copying into the engine's fixed text fields: never past the field, always terminated.
#pragma once

#include <cstddef>
#include <cstring>

template <std::size_t N>
void WHCopyText(char (&out)[N], const char* text) {
  // Many of a record's texts are empty.
  if (!text || !*text) {
    out[0] = '\0';
    return;
  }
  std::size_t n = std::strlen(text);
  if (n > N - 1) n = N - 1;
  std::memmove(out, text, n);
  out[n] = '\0';
}

// Copies text into a caller's buffer of size characters; 0, buffer untouched, when it does not fit.
inline int WHCopyOut(char* out, std::size_t size, const char* text) {
  const std::size_t n = std::strlen(text);
  if (!out || n + 1 > size) return 0;
  std::memcpy(out, text, n + 1);
  return 1;
}

// One field of a copy that goes either way between an engine object and its property record.
template <typename Mine, typename Theirs>
void WHCopyField(Mine& mine, Theirs& theirs, bool toRecord) {
  if (toRecord)
    theirs = mine;
  else
    mine = theirs;
}

template <std::size_t N, std::size_t M>
void WHCopyField(char (&mine)[N], char (&theirs)[M], bool toRecord) {
  if (toRecord)
    WHCopyText(theirs, mine);
  else
    WHCopyText(mine, theirs);
}
