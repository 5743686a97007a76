// The keyword tables of the statement language, for the row, the statement file and the clock.
#pragma once

namespace corekit::oxel {

const char* RowKeyword(int type);      // nullptr outside the table
const char* EventWord(int event);      // nullptr outside the table
int EventCode(const char* word);       // 0 for a word that is not an event word
const char* ActionKeyword(int action); // nullptr outside 0 to 22
const char* MotionKeyword(int motion); // nullptr outside the table
int MotionCode(const char* word);      // 0 for a word that is not a motion word

// Action keywords in the order the statement reader tries them as prefixes (PLAYBACK before PLAY).
extern const int kActionMatchOrder[23];

}  // namespace corekit::oxel
