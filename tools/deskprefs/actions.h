// What the set-up program does to the system beyond the user's settings: the entries it adds to
// the install list so that the uninstaller can take back what it made (links, the screen saver,
// the user's settings keys), the uninstall command, the file types a pack ships and the saver.
#pragma once

#include <string>

namespace deskprefs {

enum class ListKind { File, Key, Folder };
enum class ListOwner { Product, Base };  // "FREEWARE", "BASEWARE"
enum class ListChange { Add, Drop };

// The install list of the install folder; "" when the install folder is not known.
std::string InstallListPath();

// Adds one entry (unless the same value, kind and owner is there) or marks the product's entry of
// that value and kind deleted, under the list's lock, and saves the list only when it changed. A
// list that exists but cannot be read whole (a line it cannot take would be lost) is left as it
// is. False when nothing could be saved.
bool ChangeInstallList(const std::string& value, ListKind kind, ListOwner owner, ListChange change);

// The user's settings keys of the product and the saver, as "[REG]" entries of the base package.
void RecordUserKeys();
// The menu links that exist and the product's menu folder, as entries of the product.
void RecordMenuLinks();
// "UnInstallString": the quoted uninstaller, a blank, -f and the quoted install list.
void WriteUninstallCommand();
std::string UninstallCommand();  // "" without an install folder

// New file types a pack left in "temp/FTXFER.rft": added to the user's file-type list, and the
// transfer file deleted once that list is saved. The file is taken only as a regular file of this
// user or root that no one else may write, never through a link.
void TransferFileTypes();

// The saver as the install list names it ("" when the saver folder is not known), and its
// installation with that entry.
std::string SaverFile();
void InstallScreensaver();

}  // namespace deskprefs
