// The install list "RINSLIST.RDR": which component packages are installed and what each put on the
// machine (files, controls, settings keys, folders, contained packages). The installer merges a
// pack's list into it, the set-up program adds its entries, the uninstaller removes packages.
//
// Each user loads, changes and saves the whole list while holding its lock:
//   InstallListLock lock(listPath);
//   CRInstallList list;
//   if (lock.Held() && list.ILLoad(listPath)) { ...; list.ILSave(listPath); }
//
// Removal touches only what the system owns: files and folders below the install folder (walked
// without following links), the system's own desktop links and screen saver, and the product's
// settings keys of this user and install. Anything else stays and is noted (ILNotes), and so does a
// world in the install's worlds folder that the user changed since it was installed (a saved world).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "envkit/installdirs.h"
#include "shippedworlds/shippedworlds.h"

// Kinds of entries by their number; 4 and 5 are the line tags "[UBY]" and "[TYP]".
enum InstallEntryKind { IL_FIL = 0, IL_REG = 1, IL_DIR = 2, IL_NAM = 3, IL_OCX = 6 };

constexpr const char* kInstallListName = envkit::kInstallList;
constexpr const char* kWholeProductKey = "FREEWARE";
constexpr const char* kBaseKey = "BASEWARE";
constexpr size_t kMaxPackageKey = 64;
constexpr size_t kMaxListValue = 260;

struct tagInstallPackage {
  int deleted = 0;
  std::string key;
  std::string title;
};

struct tagInstallEntry {
  int deleted = 0;
  std::string value;
  std::string tag;  // "[FIL]", "[REG]", "[DIR]", "[OCX]" or "[NAM]"
  std::string owner;
};

// What an entry put on the machine that its removal left where it is, and why.
struct InstallStayed {
  enum class Why {
    NotTalvos,     // no file, folder or settings key of the system's own
    NotEmpty,      // a folder of the install that still holds something
    ChangedWorld,  // a world of the install's worlds folder the user changed since it was installed
    UsersCopy,     // a file of the user's at the name of the copy a save keeps beside a world
    UsersPicture,  // a file of the user's at the name of the picture a save writes beside a world
    NotUnfinishedSave,  // a file at a name where saves of a world leave what they left unfinished,
                        // not known as that (setup::RemoveUnfinishedSaves)
  };
  std::string value;
  std::string tag;
  Why why;
};
// What stays and why, in plain words, for the user: a line of the log and of the uninstaller's box.
std::string StayedText(const InstallStayed& item);

class CRInstallList {
 public:
  enum class Load { Loaded, Missing, Failed };

  CRInstallList() { ILInitialise(); }
  ~CRInstallList() { ILTerminate(); }

  int ILInitialise();
  int ILTerminate();

  // Reads the file; a missing file gives an empty list. The install folder becomes the file's
  // folder. Lines with a value too long for its field are skipped, never cut.
  Load ILLoadFile(const std::string& path);
  int ILLoad(const std::string& path) { return ILLoadFile(path) == Load::Loaded ? 1 : 0; }
  // Replaces the file whole (live records only); 0 when it could not be written.
  int ILSave(const std::string& path);
  // What ILSave writes, so that a caller can compare it with a file without writing one.
  std::string ILText() const;

  void ILSetBaseFolder(const std::string& folder) { base = folder; }
  // The folder below which removal may delete files and folders.
  void ILSetInstallFolder(const std::string& folder) { installFolder = folder; }
  const std::string& ILInstallFolder() const { return installFolder; }

  // 0 for a value, key or title too long or holding a control byte (it could not be saved).
  int ILAppendEntry(int kind, const std::string& value, const std::string& owner);
  int ILAppendPackage(const std::string& key, const std::string& title);
  int ILHasEntry(const std::string& value, int kind, const std::string& owner);
  int ILMarkCurrentEntryDeleted();
  // 0 when an entry (deleted ones count) has the value, its owner copied out; 1 when none has.
  int ILFindOwner(const std::string& value, std::string* owner) const;

  int ILFirstPackage(std::string* key, std::string* title, int* deleted);
  int ILNextPackage(std::string* key, std::string* title, int* deleted);
  int ILFirstEntry(std::string* value, std::string* tag, std::string* owner, int* deleted);
  int ILNextEntry(std::string* value, std::string* tag, std::string* owner, int* deleted);
  int ILCountPackages(int* count) const;
  static int ILIsWholeProductPackage(const std::string& key) { return key == kWholeProductKey ? 1 : 0; }

  int ILSetSelection(int index);
  int ILGetSelection(int* index) const;
  void ILResetSelection();
  int ILGetSelectedPackage(std::string* key, std::string* title) const;

  int ILRemoveSelectedPackage();
  // 0 when the list has no entries at all.
  int ILRemoveEntriesOf(const std::string& key);
  int ILRemoveEntry(size_t index);
  int ILRenamePackage(const std::string& newKey, const std::string& oldKey);
  int ILRemoveDuplicates();
  int ILMergeFrom(const CRInstallList& other);
  int ILVerifyPackage(const std::string& key, std::string* missing) const;

  // What was refused or stayed on the machine since the list was made, one line each, for the log.
  const std::vector<std::string>& ILNotes() const { return notes; }
  // What the removals left where it is (kept, or not empty), entry by entry.
  const std::vector<InstallStayed>& ILStayed() const { return stayed; }
  const std::vector<tagInstallPackage>& Packages() const { return packages; }
  const std::vector<tagInstallEntry>& Entries() const { return entries; }

 private:
  int CountLive(const tagInstallEntry& like) const;
  bool UndoEntry(const tagInstallEntry& entry);
  // Whether a file below the install folder is a world of its worlds folder the user changed.
  bool IsUsersWorld(const std::string& path);
  void RemovePackageKey(const std::string& key);
  void Note(std::string line) { notes.push_back(std::move(line)); }
  // Notes why the entry's item stays where it is.
  void Stays(InstallStayed::Why why, const tagInstallEntry& entry) {
    stayed.push_back({entry.value, entry.tag, why});
    Note(StayedText(stayed.back()));
  }

  int selection = -1;
  std::string base;
  std::string installFolder;
  std::vector<tagInstallPackage> packages;
  std::vector<tagInstallEntry> entries;
  size_t packageWalk = 0;
  size_t entryWalk = 0;
  size_t current = SIZE_MAX;  // the entry ILHasEntry found
  std::vector<std::string> notes;
  std::vector<InstallStayed> stayed;
  // The worlds folder's record of what was installed, read once: a removal may take it before the
  // worlds it names.
  std::optional<setup::WorldDigests> worldRecord;
};

// The installer's merge of the pack's list ("temp/RINSLIST.RDR") into the main list of the install
// folder, under the list's lock. The pack's list is deleted only once the main list is saved. 0
// when the main list could not be read (a missing one is empty), or merged and saved.
int MergeInstallList(const std::string& installFolder, std::vector<std::string>* notes = nullptr);

// The list's lock: an advisory lock on a file beside the list, held for the object's lifetime.
// Waits for another holder.
class InstallListLock {
 public:
  explicit InstallListLock(const std::string& listPath);
  ~InstallListLock();
  InstallListLock(const InstallListLock&) = delete;
  InstallListLock& operator=(const InstallListLock&) = delete;
  bool Held() const { return fd >= 0; }
  // Removes the lock's file, while its name in folder (the list's, held open) still names the
  // file this lock holds.
  void RemoveFileIn(int folder) const;

 private:
  int fd = -1;
  std::string name;
};

// Removes the list at listPath, once nothing is left in it (the whole product is gone), and the
// lock's file beside it, which lock holds. False when the list stays.
bool RemoveInstallList(const std::string& listPath, const InstallListLock& lock);
