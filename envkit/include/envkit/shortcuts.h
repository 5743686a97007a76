// Links to the system's programs in the user's menus and login start-up, links the user drops into
// a world, and the entries of a few desktop folders.
//
// A link is a desktop entry file (".desktop"): start-up links lie in the user's autostart folder,
// menu links in the user's applications folder, where the menu shows them. Every function returns
// 1 for success and 0 for failure; window arguments are kept for callers and not needed here.
#pragma once

#include <string>
#include <vector>

// Start-up and shut-down of the library's desktop services; both return 0.
int EnvkitInitialise();
int EnvkitTerminate();

// One link file, read or written.
class CRShortcut {
 public:
  CRShortcut() {}
  ~CRShortcut() { SHTerminate(); }

  int SHInitialise();
  int SHTerminate();
  // What a link opens: its program (looked up along $PATH when the link names it bare) or its
  // address. The description and icon outputs are set only when the link has them (the index is
  // always "0": icons are files or names of the icon theme). 0 when the file cannot be read or is
  // not a link to a program or an address.
  int SHResolve(void* window, const char* linkFile, char* target, char* description, char* iconFile,
                char* iconIndex);
  // Writes a link that starts target, named by the link file's name, with the description as its
  // comment (any text, line breaks included). The file is replaced whole or not at all. 0 for a
  // target with a control character, which a command line cannot hold, or text that is no UTF-8.
  int SHCreateShortcut(const char* target, const char* linkFile, const char* description);

 private:
  int ready = 0;
};

// The system's own links.
int RSGetShortcutFile(void* window, char* out);          // the start-up link's file
int RSConstructShortcutFile(char* out, int size);       // the same from $XDG_CONFIG_HOME or $HOME
int RSIsShortcutInStartUp(void* window);
int RSDeleteShortcutFromStartUp(void* window);
int RSAddShortcutToStartUp(void* window);                // 0 when the link could not be written
int RSGetCommonShortcutFile(void* window, char* out);    // the menu link to the set-up program
int RSIsShortcutInStartMenu(void* window);
int RSAddShortcutToStartMenu(void* window);              // 0 when any link could not be written
// Removes the menu links and the system's menu folder; files the system did not make stay, and
// with them the folder.
int RSDeleteShortcutFromStartMenu(void* window);

// Every link file the system makes (the start-up link, the menu links, the saver settings entry)
// and its own menu folder, so that a remover can tell the system's links from anything else; 0 when
// no folder can be had.
int RSGetSystemLinkFiles(void* window, std::vector<std::string>* files, std::string* menuFolder);

// Lists the entries of a desktop folder, one listing at a time.
class CRFolder {
 public:
  CRFolder() {}
  ~CRFolder() { FOTerminate(); }

  int FOInitialise();
  // "_desktop_" (the desktop folder, every entry), "_control_panel_" (the desktop's settings
  // programs), "_printers_" (none on this system: 0). Any other name gives 0 and keeps the listing.
  int FOSetParentFolderName(void* window, const char* name);
  // 0 the desktop, 3 the settings programs, 7 start-up, 8 recent documents, 9 send-to, 16 the
  // desktop folder's files; others give 0. The special folders list their files, not subfolders.
  int FOSetParentFolderName(void* window, int special);
  int FOGetFirstFolderName(char* out);  // full paths
  int FOGetNextFolderName(char* out);   // 0 at the end
  int FOTerminate();

 private:
  void Load();

  int special = -1;  // -1: no listing
  std::vector<std::string> entries;
  size_t next = 0;
};
