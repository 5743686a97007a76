// Where the presentation player's window goes: the whole screen, or the project's rectangle kept
// on the screen. The project comes from a disc made elsewhere: an empty, inverted, off-screen or
// oversized rectangle is brought onto the screen rather than trusted.
#pragma once

#include <QRect>

#include "recordkit/rmufile.h"

// The window's place on a screen of the given geometry.
QRect LVWindowPlace(const RMUProject& project, const QRect& screen);
