// The settings store: a tree of keys holding named, typed values, in two SQLite files that several
// programs share. The per-user file is $TALVO_USER_SETTINGS, else
// $XDG_CONFIG_HOME/talvo3d/user-settings.db, the user's home's .config without it (UserConfigFolder:
// without HOME, the home the user's account names); the machine-wide file is $TALVO_MACHINE_SETTINGS, else
// machine-settings.db in the install folder (the folder above the one this library lies in).
//
// Key paths are names separated by '\'; key and value names compare without case (ASCII). Every
// call is one transaction, so a value is never half written and concurrent writers lose nothing.
//
// The per-user file is the user's alone (0600, in a folder made 0700), written in place. The
// machine-wide file is read by every user of an install for the whole machine (made by root), and
// by its owner alone in an install of a user's own (0600, like the user's file). A write makes a
// changed copy beside it and renames it over the file, which keeps the old one's owner, mode, group
// and ACL: a reader's open transaction, or any lock a reader can take on the file, never holds a
// writer up. Writers take turns by a lock file beside the store, ".<store>.lock", that only those
// who may write the store can open (it stands while a turn lasts), so none loses another's values.
//
// The machine-wide file is used only where no other user can change what it is read from: the
// install folder and the store's folder, and the ways to them, closed to all but the administrator,
// the user and the owners of those folders (folderway.h); and beside the store no journal, log,
// index or writers' lock file but a plain file of the store's owner or the administrator's. Another
// user who may add names there could plant a journal that SQLite rolls back into the store, or hold
// every writer's turn; a call finds such a store Untrusted and touches none of its files. The
// per-user file is used only where it is the user's own, in folders of the user's or the
// administrator's (a link at its name followed): another user's file, or one in their folder, is
// Untrusted too, so that a program run with another user's home (root with HOME=/home/ann) neither
// believes what that user wrote there nor writes there.
//
// A call that meets another program's lock waits for as long as the store keeps changing (the
// others' writes going through) and gives up (Locked) once it has stood still for a few seconds: a
// lock held that long is held on purpose (a database tool in the middle of a transaction). The
// give-up costs that call only; the next call waits again, but for a read of a store that a read
// gave up on and that still stands as it stood then, which gives up at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sys {

// The roots of the tree. CurrentUser and Users live in the per-user file, the others in the
// machine-wide file.
enum class SettingsRoot { ClassesRoot, CurrentConfig, CurrentUser, LocalMachine, Users, PerformanceData, DynData };

enum class SettingType { Text = 1, Binary = 3, Number = 4 };

struct SettingValue {
  SettingType type = SettingType::Text;
  std::string data;    // Text and Binary
  int64_t number = 0;  // Number
};

enum class SettingsStatus {
  Ok,
  NoStore,    // the file cannot be opened (or, for a write, created or written)
  NoKey,      // the key does not exist
  NoValue,    // the key exists, the value does not
  WrongType,  // the value is not of the type asked for
  Failed,     // the store refused the change
  Locked,     // another program held the store locked past the wait (see the top of this file)
  Untrusted,  // the store, its folders or a file beside it may be changed by other users
};

// Path of the file that holds root (environment first, then the default place).
std::string SettingsFile(SettingsRoot root);

// While on, every root lives in the presentation player's own file, lumbrixview.db beside the
// per-user file: the player (and a helper it starts) runs from a disc that cannot be written and
// never reads or changes the desktop's settings. The core library turns it on with a menu base.
void UsePresentationSettings(bool on);

SettingsStatus ReadSetting(SettingsRoot root, std::string_view key, std::string_view name, SettingValue& out);
// Creates the key (and the file) when missing, then sets the value.
SettingsStatus WriteSetting(SettingsRoot root, std::string_view key, std::string_view name, const SettingValue& value);

// Text values, the form nearly every setting has. A simple read for any program:
//   std::string v;
//   if (ReadSettingText(SettingsRoot::CurrentUser, "Software\\talvo3d\\Talvo\\CurrentVersion",
//                       "SharedMemory", v) == SettingsStatus::Ok) ...
SettingsStatus ReadSettingText(SettingsRoot root, std::string_view key, std::string_view name, std::string& out);
SettingsStatus WriteSettingText(SettingsRoot root, std::string_view key, std::string_view name, std::string_view text);

SettingsStatus CreateSettingsKey(SettingsRoot root, std::string_view key);
bool SettingsKeyExists(SettingsRoot root, std::string_view key);
// Names of the key's sub-keys, sorted without case; empty when the key is missing.
std::vector<std::string> SettingsSubKeys(SettingsRoot root, std::string_view key);
// What a program does with a store it checks: only reads it, or writes it too.
enum class SettingsUse { Read, Write };
// Whether root's store can be used now as the program uses it: Ok (also while its file does not
// exist yet), Locked when another program holds it locked past the wait against reading or, for a
// program that writes a store this user may write, against writing (a database tool's write
// transaction, another writer's turn; never a reader), Untrusted (the top of this file), NoStore
// when it cannot be read.
SettingsStatus CheckSettingsStore(SettingsRoot root, SettingsUse use);
// The names a store's file named leaf has beside it while programs use it: SQLite's rollback
// journal, write-ahead log and the log's index, and the lock file its writers take turns by.
std::vector<std::string> SettingsStoreSideNames(const std::string& leaf);
// Deletes the key with everything below it. The root itself cannot be deleted (Failed).
SettingsStatus DeleteSettingsKey(SettingsRoot root, std::string_view key);

// The last call of this process that could not use its store (NoStore, Failed or Locked): the file
// and why, so that a program can tell the user which store let a change down. Empty file while
// none failed.
struct SettingsFailure {
  std::string file;
  SettingsStatus status = SettingsStatus::Ok;
  std::string cause;  // what was found, where more can be told than the status says; else ""
};
SettingsFailure LastSettingsFailure();
// The failure in words, to follow a program's own: "the settings store FILE is locked by another
// program", "the settings store FILE is not used: other users may add names to the folder …", or
// "the settings store FILE cannot be written".
std::string SettingsFailureText(const SettingsFailure& failure);

}  // namespace platform::sys
