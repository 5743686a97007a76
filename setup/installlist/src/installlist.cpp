/*
 * Keeps the install list in memory as two vectors, packages and entries, read from tagged text
 * lines and written back whole. Changes mark records deleted instead of erasing them, so indexes
 * stay valid meanwhile; a successful save erases the marked ones. The walks, the selection and the
 * entry last found are positions kept in the object. MergeInstallList shows the full order: take
 * the lock, load, change, save, and only then delete the pack's list, with the lock held
 * throughout.
 */
#include "installlist/installlist.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "corekit/linereader.h"
#include "corekit/segments.h"
#include "platform/sys/installfolders.h"
#include "platform/sys/paths.h"
#include "platform/sys/replacefile.h"
#include "safefs/safefs.h"

namespace {

constexpr size_t kLineChars = 519;
constexpr size_t kLongestField = kLineChars;  // read wide, so that a value too long is seen

struct KindName {
  int kind;
  const char* tag;
};
constexpr KindName kKinds[] = {{IL_FIL, "[FIL]"}, {IL_REG, "[REG]"}, {IL_DIR, "[DIR]"}, {IL_NAM, "[NAM]"}, {IL_OCX, "[OCX]"}};

// Null for a number without a row in kKinds, such as 4 or 5; ILAppendEntry then refuses and
// ILHasEntry finds nothing.
const char* TagOf(int kind) {
  for (const KindName& k : kKinds)
    if (k.kind == kind) return k.tag;
  return nullptr;
}

// A line break inside a value would split its record in two on the next load, hence the ban on
// control bytes. The limit is inclusive and counts bytes: 260 pass for a value, 261 do not. The
// cast keeps bytes of 0x80 and above from comparing as negative, so non-ASCII names pass.
bool Savable(const std::string& text, size_t max) {
  return text.size() <= max && std::none_of(text.begin(), text.end(), [](char c) {
           return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
         });
}

// The value of the segment tagged tag; nothing when absent or longer than max.
bool Field(const char* tag, const std::string& line, size_t max, std::string* out) {
  std::string value(kLongestField + 1, '\0');
  if (!RUExtractField(tag, line.c_str(), value.data(), static_cast<int>(kLongestField))) return false;
  value.resize(std::char_traits<char>::length(value.c_str()));
  if (value.size() > max) return false;
  *out = std::move(value);
  return true;
}

std::string Segment(const char* tag, const std::string& value) {
  // The spare 32 bytes are room for the tag and what is written around the value; written then
  // gives the length to trim to.
  std::string out(value.size() + 32, '\0');
  int written = 0;
  RUMkLineSegment(out.data(), tag, value.c_str(), &written);
  out.resize(static_cast<size_t>(written));
  return out;
}

// An empty folder stays empty, because adding the slash would turn a relative path into one from
// the root.
std::string WithSeparator(std::string folder) {
  if (!folder.empty() && !platform::sys::IsSeparator(folder.back())) folder += '/';
  return folder;
}

}  // namespace

int CRInstallList::ILInitialise() {
  ILTerminate();
  base.clear();
  installFolder.clear();
  notes.clear();
  stayed.clear();
  return 1;
}

// Drops the records and every position into them, but leaves the folders and notes, which
// ILInitialise clears.
int CRInstallList::ILTerminate() {
  packages.clear();
  entries.clear();
  selection = -1;
  packageWalk = entryWalk = 0;
  current = SIZE_MAX;
  return 1;
}

// The install folder is set before the file is opened, so it is known for a missing list too.
// After Failed, the records read so far are still in the object, so a caller must not save it over
// the file.
CRInstallList::Load CRInstallList::ILLoadFile(const std::string& path) {
  installFolder = std::filesystem::path(platform::sys::NativePath(path)).parent_path().string();
  FILE* file = platform::sys::OpenFile(path, "r");
  if (!file) return errno == ENOENT ? Load::Missing : Load::Failed;
  std::string line;
  // The rest of an over-long line is dropped, never taken for a line of its own.
  while (corekit::ReadTextLine(file, line, {kLineChars, corekit::LongLine::Drop})) {
    const char* tag = nullptr;
    for (const KindName& k : kKinds)
      if (line.compare(0, 4, k.tag, 4) == 0) tag = k.tag;
    // A line that does not open with a known tag is skipped, and since ILText writes records only,
    // it is gone after the next save.
    if (!tag) continue;
    std::string value, owner, title;
    if (!Field(tag, line, kMaxListValue, &value)) continue;
    // A [NAM] line can mean two things: with [UBY] it is an entry, a package contained in another,
    // and with [TYP] it declares a package and its title. [UBY] is tried first.
    if (line.find("[UBY]") != std::string::npos && Field("[UBY]", line, kMaxPackageKey, &owner))
      entries.push_back({0, value, tag, owner});
    else if (std::string(tag) == "[NAM]" && value.size() <= kMaxPackageKey && Field("[TYP]", line, kMaxListValue, &title))
      packages.push_back({0, value, title});
  }
  // The error flag has to be read before the stream is closed.
  bool failed = std::ferror(file);
  std::fclose(file);
  return failed ? Load::Failed : Load::Loaded;
}

std::string CRInstallList::ILText() const {
  std::string text;
  for (const tagInstallPackage& p : packages)
    if (!p.deleted) text += Segment("[NAM]", p.key) + Segment("[TYP]", p.title) + "\n";
  for (const tagInstallEntry& e : entries)
    if (!e.deleted) text += Segment(e.tag.c_str(), e.value) + Segment("[UBY]", e.owner) + "\n";
  return text;
}

// The records change only after the commit, so when a save fails the list, with its deleted marks,
// is as it was and can be saved again.
int CRInstallList::ILSave(const std::string& path) {
  platform::sys::ReplaceFile out;
  if (!out.Open(path, false)) return 0;
  const std::string text = ILText();
  // The uninstaller removes what the list names: it is the install's own, written by its owner alone
  // whatever a default ACL above hands down (installfolders.h).
  if (std::fwrite(text.data(), 1, text.size(), out.File()) != text.size() ||
      !platform::sys::SetInstallFileMode(fileno(out.File())) || !out.Commit())
    return 0;
  // Saving drops the deleted records.
  std::erase_if(packages, [](const tagInstallPackage& p) { return p.deleted != 0; });
  std::erase_if(entries, [](const tagInstallEntry& e) { return e.deleted != 0; });
  // Erasing shifts the indexes, so the walks restart and the found entry is forgotten. The
  // selection can stay, as it counts live packages only.
  packageWalk = entryWalk = 0;
  current = SIZE_MAX;
  return 1;
}

int CRInstallList::ILAppendEntry(int kind, const std::string& value, const std::string& owner) {
  const char* tag = TagOf(kind);
  if (!tag || !Savable(value, kMaxListValue) || !Savable(owner, kMaxPackageKey)) return 0;
  entries.push_back({0, value, tag, owner});
  return 1;
}

int CRInstallList::ILAppendPackage(const std::string& key, const std::string& title) {
  if (!Savable(key, kMaxPackageKey) || !Savable(title, kMaxListValue)) return 0;
  packages.push_back({0, key, title});
  return 1;
}

// A hit also sets current, which ILMarkCurrentEntryDeleted uses. A miss leaves current alone, so
// mark only after a hit. Entries already deleted match too.
int CRInstallList::ILHasEntry(const std::string& value, int kind, const std::string& owner) {
  const char* tag = TagOf(kind);
  for (size_t i = 0; tag && i < entries.size(); ++i) {
    if (entries[i].value == value && entries[i].tag == tag && entries[i].owner == owner) {
      current = i;
      return 1;
    }
  }
  return 0;
}

int CRInstallList::ILMarkCurrentEntryDeleted() {
  // SIZE_MAX, the value for no entry found, fails this test as well.
  if (current >= entries.size()) return 0;
  entries[current].deleted = 1;
  return 1;
}

int CRInstallList::ILFindOwner(const std::string& value, std::string* owner) const {
  for (const tagInstallEntry& e : entries) {
    if (e.value == value) {
      if (owner) *owner = e.owner;
      return 0;
    }
  }
  return 1;
}

int CRInstallList::ILFirstPackage(std::string* key, std::string* title, int* deleted) {
  packageWalk = 0;
  return ILNextPackage(key, title, deleted);
}

// Deleted packages are returned too, so the caller has to look at the flag. Any of the pointers
// may be null.
int CRInstallList::ILNextPackage(std::string* key, std::string* title, int* deleted) {
  if (packageWalk >= packages.size()) return 0;
  const tagInstallPackage& p = packages[packageWalk++];
  if (key) *key = p.key;
  if (title) *title = p.title;
  if (deleted) *deleted = p.deleted;
  return 1;
}

int CRInstallList::ILFirstEntry(std::string* value, std::string* tag, std::string* owner, int* deleted) {
  entryWalk = 0;
  return ILNextEntry(value, tag, owner, deleted);
}

int CRInstallList::ILNextEntry(std::string* value, std::string* tag, std::string* owner, int* deleted) {
  if (entryWalk >= entries.size()) return 0;
  const tagInstallEntry& e = entries[entryWalk++];
  if (value) *value = e.value;
  if (tag) *tag = e.tag;
  if (owner) *owner = e.owner;
  if (deleted) *deleted = e.deleted;
  return 1;
}

int CRInstallList::ILCountPackages(int* count) const {
  if (!count) return 0;
  *count = static_cast<int>(std::count_if(packages.begin(), packages.end(), [](auto& p) { return !p.deleted; }));
  return 1;
}

// Any index is accepted here; ILGetSelectedPackage finds nothing for one out of range.
int CRInstallList::ILSetSelection(int index) {
  selection = index;
  return 1;
}

int CRInstallList::ILGetSelection(int* index) const {
  if (selection < 0 || !index) return 0;
  *index = selection;
  return 1;
}

void CRInstallList::ILResetSelection() {
  selection = -1;
  packageWalk = 0;
}

// The selection is a position among live packages, not an index into the vector. With A deleted, B
// and C live and selection 1, A is passed over, B counts as 0 and C is the match. A selection of
// -1 matches nothing, as the count starts at 0.
int CRInstallList::ILGetSelectedPackage(std::string* key, std::string* title) const {
  int live = 0;
  for (const tagInstallPackage& p : packages) {
    if (p.deleted) continue;
    if (live++ == selection) {
      if (key) *key = p.key;
      if (title) *title = p.title;
      return 1;
    }
  }
  return 0;
}

// Packages are equal only when key and title both match, so one key with two titles keeps both
// records.
int CRInstallList::ILRemoveDuplicates() {
  // Of each group of equal records the last one stays live.
  for (size_t i = 0; i < packages.size(); ++i)
    for (size_t j = i + 1; j < packages.size() && !packages[i].deleted; ++j)
      if (!packages[j].deleted && packages[j].key == packages[i].key && packages[j].title == packages[i].title)
        packages[i].deleted = 1;
  for (size_t i = 0; i < entries.size(); ++i)
    for (size_t j = i + 1; j < entries.size() && !entries[i].deleted; ++j)
      if (!entries[j].deleted && entries[j].value == entries[i].value && entries[j].tag == entries[i].tag &&
          entries[j].owner == entries[i].owner)
        entries[i].deleted = 1;
  return 1;
}

// Returns 0 when the other list is empty, which MergeInstallList takes as nothing to save.
// Settings keys and package names are taken over as they are; only paths get the base folder in
// front.
int CRInstallList::ILMergeFrom(const CRInstallList& other) {
  if (other.packages.empty() && other.entries.empty()) return 0;
  for (const tagInstallPackage& p : other.packages) packages.push_back({0, p.key, p.title});
  for (const tagInstallEntry& e : other.entries) {
    std::string value = e.value;
    if (e.tag == "[FIL]" || e.tag == "[OCX]" || e.tag == "[DIR]") {
      // A pack names its files relative to the install folder; anything else would reach out of it.
      if (!setup::RelativeParts(e.value)) {
        Note("Refused entry outside the install folder: " + e.tag + " " + e.value);
        continue;
      }
      value = WithSeparator(base) + e.value;
    }
    // The length is checked after the base is added: with a base of 200 bytes, slash included, a
    // relative path of 60 bytes fits and one of 61 is refused.
    if (!Savable(value, kMaxListValue)) {
      Note("Refused entry too long: " + e.tag + " " + e.value);
      continue;
    }
    entries.push_back({0, value, e.tag, e.owner});
  }
  return ILRemoveDuplicates();
}

// A renamed package takes the title of one already under the new key, the last if there are
// several. The two records are then equal, and ILRemoveDuplicates can fold them into one.
int CRInstallList::ILRenamePackage(const std::string& newKey, const std::string& oldKey) {
  std::string title;
  bool found = false;
  for (const tagInstallPackage& p : packages)
    if (p.key == newKey) title = p.title, found = true;
  for (tagInstallPackage& p : packages)
    if (p.key == oldKey) {
      p.key = newKey;
      if (found) p.title = title;
    }
  for (tagInstallEntry& e : entries)
    if (e.owner == oldKey) e.owner = newKey;
  return ILRemoveDuplicates();
}

int MergeInstallList(const std::string& installFolder, std::vector<std::string>* notes) {
  const std::string folder = WithSeparator(installFolder);
  const std::string mainPath = folder + kInstallListName;
  const std::string packPath = folder + "temp/" + kInstallListName;
  InstallListLock lock(mainPath);
  if (!lock.Held()) return 0;
  // The lock is taken before this load and held past the save, so no other holder's change can
  // fall between them and be lost.
  CRInstallList main;
  if (main.ILLoadFile(mainPath) == CRInstallList::Load::Failed) return 0;
  CRInstallList pack;
  CRInstallList::Load packLoad = pack.ILLoadFile(packPath);
  if (packLoad == CRInstallList::Load::Failed) return 0;
  // A missing pack list is no failure: nothing is merged and the result is 1.
  if (packLoad == CRInstallList::Load::Loaded) {
    main.ILSetBaseFolder(folder);
    int merged = main.ILMergeFrom(pack);
    if (notes) *notes = main.ILNotes();
    if (merged && !main.ILSave(mainPath)) return 0;  // the pack's list stays for another try
  }
  std::remove(platform::sys::NativePath(packPath).c_str());
  return 1;
}

// For RINSLIST.RDR the lock's file is .RINSLIST.RDR.lock. It is a file apart because saving
// replaces the list, and a lock on the list itself would stay with the replaced file. O_CLOEXEC
// keeps a started program from inheriting the descriptor and holding the lock on.
InstallListLock::InstallListLock(const std::string& listPath) {
  std::filesystem::path list(platform::sys::NativePath(listPath));
  name = "." + list.filename().string() + ".lock";
  std::filesystem::path lockFile = list.parent_path() / name;
  fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0 && ::flock(fd, LOCK_EX) != 0) {
    ::close(fd);
    // A failed flock counts as not held, so callers have to ask Held() before touching the list.
    fd = -1;
  }
}

InstallListLock::~InstallListLock() {
  // Closing the descriptor releases the lock; the file itself stays for the next holder.
  if (fd >= 0) ::close(fd);
}

void InstallListLock::RemoveFileIn(int folder) const {
  // Device and inode together identify a file, so a new file made under the same name does not
  // match and is left.
  struct stat held {}, named {};
  if (fd >= 0 && ::fstat(fd, &held) == 0 && ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      held.st_dev == named.st_dev && held.st_ino == named.st_ino)
    ::unlinkat(folder, name.c_str(), 0);
}

bool RemoveInstallList(const std::string& listPath, const InstallListLock& lock) {
  const std::filesystem::path list(platform::sys::NativePath(listPath));
  // Both files are removed through this one descriptor, so they come from the same folder even if
  // its path is renamed meanwhile.
  setup::UniqueFd folder = setup::OpenFolder(list.has_parent_path() ? list.parent_path().string() : ".");
  if (!folder.Valid() || !lock.Held()) return false;
  struct stat st {};
  const std::string name = list.filename().string();
  if (::fstatat(folder.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    // A link or folder at the list's name is not removed. Returning here keeps the lock's file
    // too, so it goes only when the list is gone.
    if (!S_ISREG(st.st_mode) || ::unlinkat(folder.Get(), name.c_str(), 0) != 0) return false;
  } else if (errno != ENOENT) {
    return false;
  }
  lock.RemoveFileIn(folder.Get());
  return true;
}
