// What the desktop knows: the user's folders, file associations and their icons, the wallpaper,
// the user's name and the system's version.
#pragma once

#include <string>
#include <string_view>

namespace platform::sys {

enum class ShellFolder {
  Desktop,          // the XDG desktop folder
  Startup,          // programs started at login: $XDG_CONFIG_HOME/autostart
  CommonStartMenu,  // the machine's application menu: <first system data folder>/applications
  Recent,           // our own folders where the desktop has none: $XDG_DATA_HOME/talvo3d/Recent
  SendTo,           //   and $XDG_DATA_HOME/talvo3d/SendTo (made on first use, mode 0700)
  ScreenSavers,     // the user's installed savers: $XDG_DATA_HOME/talvo3d/savers (the same way)
  WorldData,        // what the system makes for worlds whose own folder it cannot write:
                    //   $XDG_DATA_HOME/talvo3d/worlddata (the same way)
  Logs,             // the user's own logs: $XDG_DATA_HOME/talvo3d/logs (the same way)
  Films,            // where films go whose world folder cannot take them: the XDG videos folder,
                    //   else $XDG_DATA_HOME/talvo3d/films (made on first use, mode 0700)
  Presentation,     // the presentation player's install folder, its disc being read-only:
                    //   $XDG_DATA_HOME/talvo3d/lumbrixview (made on first use, mode 0700)
};

// The folder's path; "" when it cannot be had.
std::string ShellFolderPath(ShellFolder folder);

// The default application for files with ending (".txt"): the program's path, its command line and
// its icon (as for a content type below; "" when it names none).
struct Association {
  std::string program;
  std::string command;
  std::string icon;
};
bool AssociationForEnding(std::string_view ending, Association& out);

// The icon of a content type ("text/plain") or of files with an ending: an icon file's path, or the
// name of an icon of the desktop's icon theme. False when the type is unknown.
bool IconForContentType(std::string_view type, std::string& icon);
bool IconForEnding(std::string_view ending, std::string& icon);

// Makes the picture the desktop's wallpaper (where the desktop keeps it in GSettings).
bool SetDesktopWallpaper(const std::string& path);

// The login name of this process's user; "" when unknown.
std::string UserName();

// The running kernel's version numbers and its build text.
bool SystemVersion(int& major, int& minor, int& build, std::string& text);

}  // namespace platform::sys
