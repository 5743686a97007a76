// Icons of the desktop as files that the engine's texture loader reads (.ico, .bmp and programs'
// icon resources only). A name of the icon theme, or a picture file of another kind, becomes its
// 48-pixel picture (the current theme, then its parents, then hicolor; drawings rendered first)
// wrapped in a one-image .ico with a PNG inside, kept under $XDG_DATA_HOME/talvo3d/icons. Worlds
// store the path, so the files stay. Such a file holds one icon: its index is 0.
#pragma once

#include <string>

namespace common {

constexpr int kThemeIconSize = 48;

// The .ico for an icon location: a file that the loader reads (.ico, .bmp, .exe, .dll) as it is;
// a theme name or another picture file through its .ico (made once, then reused). "" when there
// is no such icon.
std::string IconFileFor(const std::string& location);

// The folder that keeps the made .ico files.
std::string ThemeIconFolder();

// The icon file of what a path names, by its kind: a mount point the desktop's drive icon, a
// folder its folder icon, a file the icon registered for its ending, else the icon of the
// application that the ending opens with. "" when none can be had.
std::string KindIconFile(const std::string& path);

// One of the system's own icon files shipped in the install's media/icons folder ("folder.ico",
// "fileicons.dll"); "" when it is not there.
std::string OwnIconFile(const std::string& name);

}  // namespace common
