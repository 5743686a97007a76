// Replacing a file safely: the new version is written to a temporary file beside it and put in
// place with one rename, so that a reader or a crash sees either the old file or the whole new
// one, never a half-written file. A save that never finished leaves its temporary file
// (".<name>.talvo-save.XXXXXX"); the next save of the same file removes it.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>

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
  // permission bits and is private until it has them. False for anything but a plain file (or a
  // link, as atLink says), for a file without write permission (read-only) and for a file outside
  // a write fence standing on this thread.
  bool Open(std::string_view stored, bool keepContent, AtLink atLink = AtLink::ReplaceTarget);
  FILE* File() const { return file; }
  // Flushes, syncs and renames the new version over the file.
  // False, with the file untouched and errno telling why, when any step failed.
  bool Commit();
  // Drops the new version; errno stays as the failure that led here left it.
  void Abandon();

 private:
  std::string target;
  std::string temp;
  FILE* file = nullptr;
};

// A save's temporary file under a name of its own (a world's "<name>.wsv"), made new, never
// through a link or a file that is there, with mode (less the umask) and locked while the save
// runs: keep the descriptor open until the file is renamed into place. A file of that name that
// an interrupted save left (this user's, older than this save, locked by no save) is removed
// first; anything else there refuses the save. The descriptor, or -1 with errno set.
int OpenSaveTemp(const std::string& path, mode_t mode);

// Makes a rename into a file's folder durable (syncs the folder); false when it could not.
bool SyncFolderOf(const std::string& native);

// A file that grows by appending (a log), opened for appending and made when missing. A link at
// its name gives way to a new, empty file, as with AtLink::ReplaceLink, never written through;
// anything else that is no regular file (a pipe, a device, a folder) is refused, never waited for.
// A log is the program's own, at a name it chose: write fences do not apply to it.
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

 private:
  std::string folder;  // canonical; empty admits nothing
  const WriteFence* outer;
};

}  // namespace platform::sys
