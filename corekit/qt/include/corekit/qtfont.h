// Font records as the libraries keep them (LOGFONTA) and as Qt takes them.
#pragma once

#include <QFont>

#include "corekit/fontrecord.h"

namespace platform::ui {

// The record's face, pixel height (a cell height scaled so that the characters fill it), weight,
// italic, underline and strike-out over the application's font; the application's font for null.
QFont ToQFont(const LOGFONTA* description);

}  // namespace platform::ui
