// What the desktop knows: the user's folders, file associations and their icons, the wallpaper,
// the user's name and the system's version.
#pragma once

#include <sys/types.h>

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
  Films,            // where films go whose world folder cannot take them: the XDG videos folder
                    //   (made when missing, mode 0700), else $XDG_DATA_HOME/talvo3d/films (the same way)
  Documents,        // where the user keeps files of their own (worlds, groups, input recordings): the
                    //   XDG documents folder (made when missing, mode 0700), else the home folder
  Presentation,     // the presentation player's install folder, its disc being read-only:
                    //   $XDG_DATA_HOME/talvo3d/lumbrixview (made on first use, mode 0700)
  Wallpaper,        // the picture made for the desktop's wallpaper: $XDG_DATA_HOME/talvo3d/wallpaper
                    //   (the same way)
};

// The folder's path; "" when it cannot be had.
std::string ShellFolderPath(ShellFolder folder);
// Where one of our own folders lies, or would be made (for Films: our stand-in for the videos
// folder), without making anything; "" for a folder of another kind.
std::string OwnFolderPlace(ShellFolder folder);

// The user's error log, which the programs write and the set-up program opens: "TalvoErr.txt" in
// the Logs folder; "" when that folder cannot be had.
inline constexpr const char* kErrorLogName = "TalvoErr.txt";
std::string ErrorLogPath();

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

// The desktops whose wallpaper we know how to set, each its own way.
enum class DesktopKind { Gnome, Plasma, Xfce, Mate, Cinnamon, Other };
// The kind named by an XDG_CURRENT_DESKTOP value ("ubuntu:GNOME"): its first name that is known.
DesktopKind DesktopKindOf(std::string_view currentDesktop);
// The running desktop, from XDG_CURRENT_DESKTOP, else DESKTOP_SESSION.
DesktopKind RunningDesktop();

// Makes the picture the running desktop's wallpaper: GNOME, Cinnamon and MATE keep it in
// GSettings, KDE Plasma takes it from plasma-apply-wallpaperimage, Xfce from xfconf-query (every
// monitor and workspace). Another desktop gets GNOME's setting, which several of them follow,
// when it is installed. False when the wallpaper could not be set.
bool SetDesktopWallpaper(const std::string& path);

// The login name of this process's user; "" when unknown.
std::string UserName();
// The login name of a user; "" when unknown.
std::string UserNameOf(uid_t user);
// The login name of a user, else its number: to name the user to another.
std::string UserNameOrNumber(uid_t user);
// The name of a group, else its number.
std::string GroupNameOrNumber(gid_t group);

// The running kernel's version numbers and its build text.
bool SystemVersion(int& major, int& minor, int& build, std::string& text);

}  // namespace platform::sys
