// The film options a recording asks for when none are stored: the codec its films are written
// with, uncompressed pictures or motion JPEG.
#pragma once

namespace platform::ui {

// Asks with a modal dialog, *codec (0 uncompressed, 1 motion JPEG) chosen at first: 1 with *codec
// set when the user confirmed, 0 (nothing changed) when cancelled.
int ChooseFilmOptions(int* codec);

}  // namespace platform::ui
