// Replacing a file safely: the new version is written to a temporary file beside it and put in
// place with one rename, so that a reader or a crash sees either the old file or the whole new
// one, never a half-written file. A save that never finished leaves its temporary file
// (".<name>.talvo-save.XXXXXX"); the next save of the same file removes it. Every step after the
// name was looked up goes through the folder it was found in (heldfolder.h).
//
// A save's temporary names fit the folder's longest name whatever the file's: where the file's own
// name leaves no room, its start stands for it, with a hash of the whole, and the saves of that
// file know that form as theirs. A save marks each temporary file of its own, before it has a name,
// with the name it takes, and holds it locked from its making until it is renamed or removed; the
// leftover rule takes only a file that bears the mark of the name it stands at and that no save
// holds. So a file of the user's that a save swapped out of its place, which stands at the save's
// name for a moment (or for good, where the save was killed there), is never taken.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/heldfolder.h"
#include "platform/sys/readfile.h"
#include "platform/sys/savetarget.h"

namespace platform::sys {

class ReplaceFile {
 public:
  ReplaceFile() = default;
  ~ReplaceFile() { Abandon(); }
  ReplaceFile(const ReplaceFile&) = delete;
  ReplaceFile& operator=(const ReplaceFile&) = delete;

  // What a link at the stored path gives way to: the file it names (a document saved through a
  // link of the user's own; a link of another user refuses), or the link itself, replaced by the
  // new file (an answer handed back to whoever named the path, which must never reach wherever the
  // link points). Where the save writes is decided as for every save (PlanSave).
  enum class AtLink { ReplaceTarget, ReplaceLink };
  // Starts the new version of a stored path; with keepContent it begins as a copy of the current
  // file (when there is one), for appending. The new version takes the old file's group and
  // permission bits and is private until it has them; known: the grant of the file the caller
  // knows there, as PlanGrant takes it (a file of another user's that the caller read). False for
  // anything but a plain file (or a link, as atLink says), for a file without write permission
  // (read-only) and for a file outside a write fence standing on this thread.
  bool Open(std::string_view stored, bool keepContent, AtLink atLink = AtLink::ReplaceTarget,
            const std::optional<FileGrant>& known = std::nullopt);
  FILE* File() const { return file; }
  // Flushes, syncs and renames the new version over the file.
  // False, with the file untouched and errno telling why, when any step failed.
  bool Commit();
  // Drops the new version; errno stays as the failure that led here left it.
  void Abandon();

 private:
  std::shared_ptr<const HeldFolder> folder;
  std::string leaf;  // the file replaced, in folder
  std::string temp;  // the new version, in folder
  FILE* file = nullptr;
};

// A new, empty file in the folder under a name of its own (prefix, six random characters and
// ending, into *leaf), made as the plan says (ModeToMakeWith) and given its grant (TakeOverMode)
// before a byte is written: the one way a save makes a new file. Locked (flock, shared) from before
// it has a name, where the system makes unnamed files, and while its save runs: keep the descriptor
// open until the file is renamed into place. The descriptor, or -1 with errno set; EWOULDBLOCK where
// another save held or took the file as it was made under its name.
int MakeNewFile(const HeldFolder& folder, const std::string& prefix, const SaveTarget& plan, std::string* leaf,
                const std::string& ending = {});

// Removes a save's new file from its name in the folder, while the name still holds it (open as
// fd): another user's file renamed over it stays.
void DropNewFile(const HeldFolder& folder, const std::string& leaf, int fd);

// Whether the file open as fd holds what a save of earlier versions wrote at "<leaf><ending>", the
// one fixed name they gave their new file (for a world, recordkit::HoldsWholeWorld). Those saves
// marked nothing: what they left is known by what it is.
using EarlierSaveJudge = std::function<bool(int fd)>;

// A save's temporary file beside the file at leaf in the folder, under a name nobody can take in
// advance: "<leaf>.XXXXXX<ending>" (a world's "mine.rwq.Ab12Cd.wsv"), made as MakeNewFile makes a
// file and marked as the save's own under that name, into *temp. What interrupted saves of that
// file left first goes: a file of this user's, older than this save and locked by no save, at a
// name of that form that it bears the mark of, or at "<leaf><ending>", the name earlier versions'
// saves used, where it is what such a save left: one link, older than the file at leaf (a save
// wrote that since, so nothing in it is newer) and holding what wrote judges such a save wrote
// (none: nothing there is). Anything else at those names (a file of the user's that a killed save
// had swapped there, the user's own at the earlier name) stays as it is and never stops the save.
// The descriptor, or -1 with errno set.
int OpenSaveTemp(const HeldFolder& folder, const std::string& leaf, const std::string& ending, const SaveTarget& plan,
                 std::string* temp, const EarlierSaveJudge& wrote = {});

// The same for a new version of the file at leaf, under ".<leaf>.talvo-save.XXXXXX" (a world's
// picture; ReplaceFile's), what interrupted saves left under that form going first.
int OpenReplacementTemp(const HeldFolder& folder, const std::string& leaf, const SaveTarget& plan, std::string* temp);

// What interrupted saves of the file at leaf left beside it, removed by the rule those saves' next
// one follows, for whoever removes what the saves made (the package's removal): OpenSaveTemp's
// forms with that ending (the earlier versions' name judged by wrote, as there),
// OpenReplacementTemp's. Anything else at names of those forms (a file of the user's no save
// marked, another user's, a link, a folder, a file a running save holds) stays: its names, sorted.
std::vector<std::string> RemoveSaveTempLeftovers(const HeldFolder& folder, const std::string& leaf,
                                                 const std::string& ending, const EarlierSaveJudge& wrote = {});
std::vector<std::string> RemoveReplacementLeftovers(const HeldFolder& folder, const std::string& leaf);

// What putting a new file in place came to. A file that no longer stands at the name is kept
// under a free "<name>.~N~" beside it, or, where none is free and it cannot go back, under the new
// file's own name, where no save takes it (it bears no save's mark): never anywhere unsaid.
struct PutResult {
  bool put = false;        // the new file stands at the name
  int error = 0;           // errno of the step that failed, when it was not put
  bool leftAlone = false;  // the file found, not expected there, stays there, and the new one was not
                           // put: as asked (AtName::kLeaveAlone), or where it could not be kept (error
                           // says why)
  std::string keptAs;      // the name the file found is kept under beside it, where it is not there
  FileIdentity keptFile;        // which file the file found is (kept or left alone)
  uid_t keptOwner = uid_t(-1);  // whose it is
  mode_t keptType = 0;          // and what it is (S_IFREG, S_IFLNK, ...)
  bool replaced = false;   // another file took the new one's place as it was put (not put)
  std::string cameAs;      // the name that file is kept under beside it, where it is not at the name
  uid_t cameOwner = uid_t(-1);  // whose it is
  mode_t cameType = 0;          // and what it is
  std::string writtenAs;   // not put, the new file went back from the name where it stood a moment,
                           // and someone wrote into it there: it is theirs now, kept under this name
                           // (DropUnputFile leaves it)
  bool foundWritten = false;  // the file expected at the name, which the save would have taken from
                              // it, was opened for writing as the save ran (or held open so): it is
                              // kept under keptAs, or stays (leftAlone), or, where the caller keeps
                              // it under another name, went from this name alone
};
// What becomes of a file that stands at the name, where the caller does not expect it.
enum class AtName { kKeepAside, kLeaveAlone };

// Renames the new file `from` (the file written, open as `written`) to `to`, both in the folder, in
// one step. What stands at `to` goes only where expected(its lstat) accepts it; anything else is
// kept under the first free name of "<to>.~N~" (AtName::kKeepAside), or stays where it is and the
// new file is not put (AtName::kLeaveAlone; `from` is then still the caller's). A file that no free
// name takes, or that the folder does not let the user move (another user's, where the sticky bit
// stands), stays where it is as well: the new file is not put, leftAlone and error say why. Where
// the file system swaps two names in one step (RENAME_EXCHANGE), a file that stood at `to` is never
// lost, even to a rename that races the save: it comes out at `from` and is judged there, and a new
// file that another one replaced is never put. The file expected there is marked as the save's own
// at `from` before the swap brings it there to be removed; nothing else that comes to `from` is, and
// no leftover rule takes it. This program's saves take turns at a folder's names (two sessions of
// one world never swap each other's files), so only what others do meanwhile is met; a turn is
// waited for a moment at most (anyone who may read the folder can hold it). Elsewhere (FAT
// through FUSE) what stands at `to` is judged just before a plain rename. Afterwards `to` must hold
// the file written: if another file took its place, that is said (replaced). Put in place, the new
// file bears no save's mark.
// The file found is held by a read lease (readlease.h) from before it is judged until it is
// removed or kept: one that someone opened for writing meanwhile, or held open so, is not removed
// but kept as any unexpected file is (foundWritten says so), unless keptBeside(its lstat) says the
// caller keeps it under another name already (a hard link), which holds what they write. So is the
// new file, where the caller holds it read-only (ReadOnlyHold): a writer into it as it stood at the
// name a moment is known whatever times they gave it.
PutResult PutInPlace(const HeldFolder& folder, const std::string& from, const std::string& to, int written,
                     const std::function<bool(const struct stat&)>& expected, AtName unexpected,
                     const std::function<bool(const struct stat&)>& keptBeside = {});

// A save's new file, written whole, held read-only from then on: a new read-only descriptor of the
// file open as fd, locked as the save's own as MakeNewFile's is, for the caller to use in fd's place
// once it closed fd. No descriptor of the program's own may then write the file, so that a lease on
// it tells of anyone else's writes. -1, with errno, where it cannot be had (no /proc): fd will do.
int ReadOnlyHold(int fd);
// After a put that did not put the new file (open as written) in place: removes it from `from`
// (DropNewFile), unless someone wrote into it as it stood at the name and it is kept as theirs
// (result.writtenAs).
void DropUnputFile(const HeldFolder& folder, const std::string& from, int written, const PutResult& result);

// One save of several files (a world and its picture) waits for its turns no longer in all than a
// put alone may: while a window stands on this thread, its puts share one end for each wait (the
// user's own turn, the folder's), set by the clock when the first of them waits. Without a window,
// each put's waits end on their own. Windows nest; the outermost holds.
class SaveTurnWindow {
 public:
  enum class Turn { kOwn, kFolder };
  SaveTurnWindow();
  ~SaveTurnWindow();
  SaveTurnWindow(const SaveTurnWindow&) = delete;
  SaveTurnWindow& operator=(const SaveTurnWindow&) = delete;

  // When a wait for the turn that starts at now (by the turn clock) and may last span ends: where
  // the window standing on this thread set an end for that turn, that one; else now + span, which
  // the window keeps.
  static std::int64_t WaitEnds(Turn turn, std::int64_t now, std::int64_t span);

 private:
  std::int64_t ends_[2] = {-1, -1};  // by turn; -1 where none of its puts waited yet
  SaveTurnWindow* outer_;
};

// How a save waits between its looks for its turn at a folder's names (a sleep), and the clock by
// which its waits end (monotonic, in nanoseconds); a test puts its own in to count the waits. The
// one in place before is returned; null puts the system's back.
using TurnPause = void (*)(const timespec& pause);
TurnPause SetTurnPauseForTests(TurnPause pause);
using TurnClock = std::int64_t (*)();
TurnClock SetTurnClockForTests(TurnClock clock);

// Makes a rename into a file's folder durable (syncs the folder); false when it could not.
bool SyncFolderOf(const std::string& native);

// A file that grows by appending (a log), opened for appending and made when missing. A link at
// its name gives way to a new, empty file, as with AtLink::ReplaceLink, never written through;
// anything else that is no regular file (a pipe, a device, a folder) is refused, never waited for.
// A log is the program's own, at a name it chose: write fences do not apply to it, and one made now
// is written by its owner alone, whatever the umask or a folder's default ACL would let others.
FILE* OpenForAppending(std::string_view stored);

// While a fence stands, ReplaceFile on this thread writes only inside its folder (and inside
// every other fence standing): a job that must write nowhere else puts one up, so that no step of
// it, however it is called, replaces a file elsewhere. Links are followed before the check. A
// folder that does not exist admits nothing. Fences nest; each one comes down in reverse order.
class WriteFence {
 public:
  explicit WriteFence(std::string_view folder);
  ~WriteFence();
  WriteFence(const WriteFence&) = delete;
  WriteFence& operator=(const WriteFence&) = delete;

  // Whether every fence standing on this thread admits the native path of a file.
  static bool Admits(const std::string& file);
  // Whether every fence standing on this thread admits files in the folder held.
  static bool Admits(const HeldFolder& folder);

 private:
  static bool AdmitsFolder(const std::string& real);
  std::string folder;  // canonical; empty admits nothing
  const WriteFence* outer;
};

}  // namespace platform::sys
