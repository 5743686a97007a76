// What a save put beside a world as a file of its own: the copy "<world>~" of the file it replaced,
// and the world's picture. Each is recorded in the user's own settings under the file's exact path
// (paths that differ only in case are two files) and what it was put there as, so that a later
// session too tells a file this program put there from one the user put at its name (a photo
// beside the world, a picture copied over the world's in place, a world file kept by hand as
// "<world>~"). A record holds the file's version as the save left it (device, inode, size, and the
// times it was last written and changed, which no one can set back) and, where the save knew it,
// the SHA-256 of its bytes. A file that still has that version is unchanged without reading it;
// one whose version moved is read, and is the program's only while it holds the bytes recorded.
// Only what the save itself put there is recorded (RecordAsLeft), checked by its bytes once the
// save's own steps on the file are behind: bytes written into the file once it had its name make it
// the user's.
// Without a record, or with one that cannot be read, it is the user's, and kept. The saves keep the
// records; whoever removes what a save made (the uninstaller, the package's removal) asks them too.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corekit/sha256.h"
#include "platform/sys/heldfolder.h"
#include "platform/sys/knownversion.h"
#include "platform/sys/readfile.h"

namespace corekit {

struct SavedRecord {
  std::uint64_t size = 0;
  std::string sha256;                                 // "" where the bytes were not hashed
  std::optional<platform::sys::FileVersion> version;  // the file as the save left it; none in a
                                                      // record an earlier build kept
};

// What a record says a file was put there as: one record per path and kind.
enum class SavedKind {
  kCopy,     // the copy "<world>~" a save kept of the file it replaced
  kPicture,  // the picture a save wrote beside a world
};

// The record of a file of these bytes.
SavedRecord SavedRecordOf(const void* bytes, std::size_t size);
// The record of the open file's bytes from its start to its end; none where they could not be read
// whole, or run past most bytes.
std::optional<SavedRecord> SavedRecordOfOpenFile(int fd, std::uint64_t most);
// The same, hashed as another reader of the file takes its bytes (a save's check of the file it
// wrote, platform::sys::StreamFromStart), so that no byte is read or hashed twice: Take is shown
// each piece it reads, at its offset; Whole reads what it left, from where the pieces taken end on,
// to the end. One reading makes one record. A reading that keeps the bytes also holds them as it
// hashed them (Kept), so that whoever must later check the file still holds them (VersionHolding)
// compares rather than hashes again.
class SavedRecordReading {
 public:
  enum class Keep { kNo, kBytes };
  explicit SavedRecordReading(Keep keep = Keep::kNo) : keep_(keep == Keep::kBytes) {}
  void Take(std::uint64_t at, const char* bytes, std::size_t size);
  std::optional<SavedRecord> Whole(int fd, std::uint64_t most);
  const std::vector<char>& Kept() const { return kept_; }

 private:
  void Add(const char* bytes, std::size_t size);
  Sha256 sha_;
  std::uint64_t hashed_ = 0;  // the bytes from the start hashed so far
  bool keep_ = false;
  std::vector<char> kept_;  // those bytes, where kept
};
// The version of the file open as fd while it holds the bytes of the record (read through fd to its
// end, unchanged while they were read), settled (platform/sys/knownversion.h); none where it holds
// other bytes, could not be read, or the record knows no bytes. By it a save knows a file it put at
// a name, as it stands there after the save's own last step on it, holding only what it wrote.
// Where the caller still holds those bytes (held, of the record's size), the file is compared with
// them rather than hashed again.
std::optional<platform::sys::KnownVersion> VersionHolding(int fd, const SavedRecord& bytes,
                                                          std::span<const char> held = {});
// The record of a file a save put at a name, open as fd, as it stands there now, once its own steps
// on it are behind: where it holds the bytes the save put there (bytes), the version it has, by
// which a later save knows it unchanged without reading it, where that is sealed; otherwise a
// version no file shows, so that its bytes decide. None where anything else was written into it
// (the file is the user's now), or where nothing would tell it later.
std::optional<SavedRecord> RecordAsLeft(int fd, const SavedRecord& bytes, std::span<const char> held = {});
// The record the user's settings hold for the file at the place, of that kind, if any.
std::optional<SavedRecord> StoredRecord(const platform::sys::FilePlace& file, SavedKind kind);
// Records the file put at the place; false when the settings could not take it.
bool StoreRecord(const platform::sys::FilePlace& file, SavedKind kind, const SavedRecord& record);
// Drops the record of the file at the place: what stands there now is no longer the program's.
void ForgetRecord(const platform::sys::FilePlace& file, SavedKind kind);

// What a record asks of a file besides its bytes.
enum class RecordedAs {
  kTheFile,   // the very file recorded (a copy the program put there), as a versioned record knows it
  kItsBytes,  // any file of the bytes recorded (a picture)
};
// Whether the plain file of the user's own at the place, as lstat found it there (st), is one of
// the records: at the version recorded (nothing read), else holding the bytes recorded; then
// *judged takes it as it stood once judged, unchanged while its bytes were read.
bool HoldsRecorded(const platform::sys::FilePlace& file, const struct stat& st,
                     const std::vector<SavedRecord>& records, RecordedAs as, struct stat* judged);
// Whether the file open as fd is the plain file lstat found (st) and holds the bytes of one of the
// records, read through fd to its end (no further than the largest recorded); then *judged takes
// it as it stood, unchanged while it was read.
bool OpenFileHoldsBytes(int fd, const struct stat& st, const std::vector<SavedRecord>& records, struct stat* judged);

// The file at the copy's name beside the world ("<world>~", platform/sys/keptcopy.h), as it stood
// once judged, where it is the copy this program kept there, as it left it (its bytes, where only
// its version moved): the one file at that name a save may replace and a removal may take. Nothing
// for anything else there (a save of the user's put there by hand, a file that took its name by
// `cp -b`, one whose record was lost): that is the user's.
std::optional<struct stat> ProgramsCopyBeside(const platform::sys::FilePlace& world);

// The ending of the new file a save of a world writes beside it and renames over it
// ("mine.rwq.Ab12Cd.wsv", platform::sys::OpenSaveTemp).
inline constexpr std::string_view kWorldSaveEnding = ".wsv";

// The name (or path) of the picture a save writes beside the world of that name (or path): the
// world's without its ending ".rwq" (in any case), with ".bmp".
std::string PictureNameBeside(const std::string& world);
// Whether the plain file of the user's at a world's picture's place, as lstat found it there (st),
// holds the picture a save wrote there: as the saving session knows it wrote it (session; none
// where it knows none), or as the user's settings record it. Then *judged takes it as it stood once
// judged. Anything else there (no record, bytes written over it, another user's file) is the user's.
bool HoldsProgramsPicture(const platform::sys::FilePlace& picture, const struct stat& st,
                          const std::optional<SavedRecord>& session, struct stat* judged);
// The file at the picture's name beside the world, as it stood once judged, where the user's
// settings know it as the picture a save wrote there (HoldsProgramsPicture): the one file at that
// name a removal may take with its world. Nothing for anything else there (a photo written over
// it, a file put there with no record): that is the user's.
std::optional<struct stat> ProgramsPictureBeside(const platform::sys::FilePlace& world);

}  // namespace corekit
