// Icons of the desktop's theme as files the engine's texture loader reads: the name's 48-pixel
// picture (the current theme, then its parents, then hicolor; drawings rendered first) wrapped in
// a one-image .ico with a PNG inside, kept under $XDG_DATA_HOME/talvo3d/icons. Worlds store the
// path, so the files stay.
#pragma once

#include <string>

namespace iconharvest {

constexpr int kThemeIconSize = 48;

// The .ico for an icon location: a file that the loader reads (.ico, .bmp, .exe, .dll) as it is;
// a theme name or another picture file through its .ico (made once, then reused). "" when there
// is no such icon.
std::string IconFileFor(const std::string& location);

// The folder that keeps the made .ico files.
std::string ThemeIconFolder();

}  // namespace iconharvest
