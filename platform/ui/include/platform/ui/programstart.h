// What every Qt program of the install does first in its main, before its application object.
#pragma once

namespace platform::ui {

// A write past the user's file size limit ("ulimit -f") fails with EFBIG, which the program tells
// the user as it tells a full disk; the signal's default would end it with the user's work lost.
void StartQtProgram();

}  // namespace platform::ui
