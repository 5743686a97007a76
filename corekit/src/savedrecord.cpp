#include "corekit/savedrecord.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "corekit/filetypes.h"
#include "corekit/registry.h"
#include "corekit/sha256.h"
#include "platform/sys/keptcopy.h"

namespace corekit {

namespace {

using platform::sys::FileVersion;

constexpr std::size_t kShaDigits = 64;
constexpr std::size_t kReadPiece = 65536;
constexpr char kNoSha[] = "-";
constexpr char kEscape = '^';
constexpr char kWorldEnding[] = ".rwq";
constexpr char kPictureEnding[] = ".bmp";
// The time a record that its bytes decide says its file was changed at: one no file shows.
constexpr std::int64_t kNoChangeTime = -1;

// The settings keys a kind's records are stored under, one value a path: this build's, by the
// path's exact name, and the one an earlier build kept them under, by the path as it stands (which
// the settings compare without case), read where this build has none.
struct Keys {
  const char* now;
  const char* earlier;
};
Keys KeysOf(SavedKind kind) {
  switch (kind) {
    case SavedKind::kCopy: return {RU_REG_USER_KEY "\\WorldCopies", RU_REG_USER_KEY "\\WorldSaves"};
    case SavedKind::kPicture: break;
  }
  return {RU_REG_USER_KEY "\\WorldPictures", RU_REG_USER_KEY "\\WorldPictures"};
}

// The path of a file's record: its path where its folder is now; "" when that cannot be told (the
// folder was deleted).
std::string PathOf(const platform::sys::FilePlace& file) {
  if (!file.folder) return "";
  const std::string where = file.folder->WhereNow();
  if (where.empty() || where.front() != '/') return "";
  return (where == "/" ? "" : where) + "/" + file.leaf;
}

// The value name of a path's record: the path with each capital letter written as '^' and the
// small one, and '^' as "^^", so that names compared without case tell paths apart by their case
// too. A path without capitals or '^' is its own name.
std::string ExactName(const std::string& path) {
  std::string name;
  name.reserve(path.size());
  for (const char c : path) {
    if (c == kEscape) {
      name += kEscape;
      name += kEscape;
    } else if (c >= 'A' && c <= 'Z') {
      name += kEscape;
      name += static_cast<char>(c - 'A' + 'a');
    } else {
      name += c;
    }
  }
  return name;
}

bool IsSha(const std::string& text) {
  return text.size() == kShaDigits && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// "<size> <sha256 or -> <device> <inode> <written> <changed>": a record of this build.
std::optional<SavedRecord> Parsed(const std::string& text) {
  std::uint64_t size = 0, device = 0, inode = 0;
  std::int64_t written = 0, changed = 0;
  char sha[kShaDigits + 2] = "";
  int end = 0;
  if (std::sscanf(text.c_str(), "%" SCNu64 " %65s %" SCNu64 " %" SCNu64 " %" SCNd64 " %" SCNd64 "%n", &size, sha,
                  &device, &inode, &written, &changed, &end) != 6 ||
      static_cast<std::size_t>(end) != text.size() || (sha != std::string(kNoSha) && !IsSha(sha)))
    return std::nullopt;
  return SavedRecord{size, sha == std::string(kNoSha) ? "" : sha,
                       FileVersion{device, inode, static_cast<std::int64_t>(size), written, changed}};
}

// "<size> <sha256>": a record an earlier build kept, of the file's bytes alone.
std::optional<SavedRecord> ParsedEarlier(const std::string& text) {
  std::uint64_t size = 0;
  char sha[kShaDigits + 2] = "";
  int end = 0;
  if (std::sscanf(text.c_str(), "%" SCNu64 " %65[0-9a-f]%n", &size, sha, &end) != 2 ||
      static_cast<std::size_t>(end) != text.size() || !IsSha(sha))
    return std::nullopt;
  return SavedRecord{size, sha, std::nullopt};
}

std::optional<std::string> Value(const char* key, const std::string& name) {
  std::string text;
  if (!RUGetRegText(HKEY_CURRENT_USER, key, name.c_str(), &text)) return std::nullopt;
  return text;
}

// Reads the open file through fd from offset at to its end, piece by piece, showing each to take;
// false where a read failed or take refused a piece.
template <class Take>
bool ReadPieces(int fd, std::uint64_t at, Take take) {
  char buffer[kReadPiece];
  for (;;) {
    const ssize_t n = pread(fd, buffer, sizeof buffer, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!take(buffer, static_cast<std::size_t>(n))) return false;
    at += static_cast<std::uint64_t>(n);
  }
}

}  // namespace

SavedRecord SavedRecordOf(const void* bytes, std::size_t size) {
  return {size, corekit::Sha256Hex(bytes, size), std::nullopt};
}

std::optional<SavedRecord> SavedRecordOfOpenFile(int fd, std::uint64_t most) { return SavedRecordReading{}.Whole(fd, most); }

void SavedRecordReading::Take(std::uint64_t at, const char* bytes, std::size_t size) {
  // Only what follows the bytes hashed so far: a piece read again, or one past a gap, is left to Whole.
  if (at > hashed_ || at + size <= hashed_) return;
  const auto skip = static_cast<std::size_t>(hashed_ - at);
  Add(bytes + skip, size - skip);
}

void SavedRecordReading::Add(const char* bytes, std::size_t size) {
  sha_.Add(bytes, size);
  if (keep_) kept_.insert(kept_.end(), bytes, bytes + size);
  hashed_ += size;
}

std::optional<SavedRecord> SavedRecordReading::Whole(int fd, std::uint64_t most) {
  if (hashed_ > most) return std::nullopt;
  const bool read = ReadPieces(fd, hashed_, [&](const char* piece, std::size_t size) {
    if (hashed_ + size > most) return false;
    Add(piece, size);
    return true;
  });
  return read ? std::optional(SavedRecord{hashed_, sha_.Hex(), std::nullopt}) : std::nullopt;
}

namespace {

// Whether the open file holds exactly the bytes held, read through fd from its start to its end.
bool HoldsExactly(int fd, std::span<const char> held) {
  std::uint64_t at = 0;
  return ReadPieces(fd, 0,
                    [&](const char* piece, std::size_t size) {
                      if (at + size > held.size() || std::memcmp(piece, held.data() + at, size) != 0) return false;
                      at += size;
                      return true;
                    }) &&
         at == held.size();
}

// Whether the open file holds the bytes of the record: compared with them where they are held,
// else hashed.
bool HoldsRecordedBytes(int fd, const SavedRecord& bytes, std::span<const char> held) {
  if (held.size() == bytes.size) return HoldsExactly(fd, held);
  const std::optional<SavedRecord> read = SavedRecordOfOpenFile(fd, bytes.size);
  return read && read->size == bytes.size && read->sha256 == bytes.sha256;
}

}  // namespace

std::optional<platform::sys::KnownVersion> VersionHolding(int fd, const SavedRecord& bytes,
                                                          std::span<const char> held) {
  platform::sys::KnownVersion before, after;
  if (bytes.sha256.empty() || !platform::sys::SettledVersionOfOpenFile(fd, &before) ||
      static_cast<std::uint64_t>(before.version.size) != bytes.size)
    return std::nullopt;
  if (!HoldsRecordedBytes(fd, bytes, held) || !platform::sys::KnownVersionOfOpenFile(fd, &after) ||
      !platform::sys::UnwrittenSince(after.version, before.version))
    return std::nullopt;
  return before;
}

std::optional<SavedRecord> RecordAsLeft(int fd, const SavedRecord& bytes, std::span<const char> held) {
  const std::optional<platform::sys::KnownVersion> known = VersionHolding(fd, bytes, held);
  if (!known) return std::nullopt;
  FileVersion version = known->version;
  if (!known->sealed) version.changed = kNoChangeTime;
  return SavedRecord{bytes.size, bytes.sha256, version};
}

std::optional<SavedRecord> StoredRecord(const platform::sys::FilePlace& file, SavedKind kind) {
  const std::string path = PathOf(file);
  if (path.empty()) return std::nullopt;
  const Keys keys = KeysOf(kind);
  const std::string name = ExactName(path);
  // Under the earlier build's own key and name, the one value read is either build's record.
  const bool earlierName = std::string_view(keys.now) == keys.earlier && name == path;
  if (const std::optional<std::string> now = Value(keys.now, name)) {
    if (std::optional<SavedRecord> record = Parsed(*now)) return record;
    // A record of this build's that was dropped stands; only under the earlier build's own name
    // does its record count.
    return earlierName ? ParsedEarlier(*now) : std::nullopt;
  }
  if (earlierName) return std::nullopt;  // that value is not there: nothing more to read
  const std::optional<std::string> earlier = Value(keys.earlier, path);
  return earlier ? ParsedEarlier(*earlier) : std::nullopt;
}

bool StoreRecord(const platform::sys::FilePlace& file, SavedKind kind, const SavedRecord& record) {
  const std::string path = PathOf(file);
  if (path.empty() || !record.version) return false;
  const FileVersion& version = *record.version;
  const std::string value = std::to_string(record.size) + " " + (record.sha256.empty() ? kNoSha : record.sha256) +
                            " " + std::to_string(version.device) + " " + std::to_string(version.inode) + " " +
                            std::to_string(version.written) + " " + std::to_string(version.changed);
  return RUSetRegText(HKEY_CURRENT_USER, KeysOf(kind).now, ExactName(path).c_str(), value.c_str());
}

void ForgetRecord(const platform::sys::FilePlace& file, SavedKind kind) {
  // An empty value is no record, and no earlier build's record is read in its place; one that is
  // not there stays so.
  const std::string path = PathOf(file);
  if (!path.empty() && StoredRecord(file, kind))
    RUSetRegText(HKEY_CURRENT_USER, KeysOf(kind).now, ExactName(path).c_str(), "");
}

bool HoldsRecorded(const platform::sys::FilePlace& file, const struct stat& st,
                     const std::vector<SavedRecord>& records, RecordedAs as, struct stat* judged) {
  if (!file.folder || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) return false;
  const FileVersion version = platform::sys::VersionOf(st);
  // Unchanged since the program left it there: nothing to read.
  if (std::any_of(records.begin(), records.end(), [&](const SavedRecord& r) { return r.version == version; })) {
    *judged = st;
    return true;
  }
  // Otherwise its bytes decide, where a record knows them and may be of this file: of the file
  // itself, for a record that asks for it and knows which it was.
  std::vector<SavedRecord> mayBe;
  for (const SavedRecord& r : records)
    if (!r.sha256.empty() && r.size == static_cast<std::uint64_t>(st.st_size) &&
        (as == RecordedAs::kItsBytes || !r.version ||
         (r.version->device == version.device && r.version->inode == version.inode)))
      mayBe.push_back(r);
  if (mayBe.empty()) return false;
  const int fd = openat(file.folder->Fd(), file.leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  const bool holds = OpenFileHoldsBytes(fd, st, mayBe, judged);
  close(fd);
  return holds;
}

bool OpenFileHoldsBytes(int fd, const struct stat& st, const std::vector<SavedRecord>& records, struct stat* judged) {
  if (records.empty()) return false;
  // Read to its end, whatever its size said (bytes written meanwhile count), and no further than
  // the largest file recorded.
  const std::uint64_t most =
      std::max_element(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.size < b.size; })
          ->size;
  const auto bytesOf = [](const SavedRecord& a, const SavedRecord& b) { return a.size == b.size && a.sha256 == b.sha256; };
  struct stat before {};
  std::optional<SavedRecord> read;
  // The file looked at, and unchanged while it was read.
  return fstat(fd, &before) == 0 && S_ISREG(before.st_mode) &&
         platform::sys::IdentityOf(before) == platform::sys::IdentityOf(st) &&
         (read = SavedRecordOfOpenFile(fd, most)) &&
         std::any_of(records.begin(), records.end(), [&](const auto& r) { return bytesOf(r, *read); }) &&
         fstat(fd, judged) == 0 && platform::sys::SameAsJudged(*judged, before);
}

std::optional<struct stat> ProgramsCopyBeside(const platform::sys::FilePlace& world) {
  if (!world.folder) return std::nullopt;
  const platform::sys::FilePlace copy{world.folder, platform::sys::KeptCopyName(world.leaf)};
  struct stat st {}, judged {};
  // The settings are read only where a file stands there to be judged.
  if (fstatat(copy.folder->Fd(), copy.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  const std::optional<SavedRecord> kept = StoredRecord(copy, SavedKind::kCopy);
  if (!kept || !HoldsRecorded(copy, st, {*kept}, RecordedAs::kTheFile, &judged)) return std::nullopt;
  return judged;
}

std::string PictureNameBeside(const std::string& world) {
  const bool isWorld = RUFileHasEnding(world.c_str(), kWorldEnding);
  return world.substr(0, world.size() - (isWorld ? std::string_view(kWorldEnding).size() : 0)) + kPictureEnding;
}

bool HoldsProgramsPicture(const platform::sys::FilePlace& picture, const struct stat& st,
                          const std::optional<SavedRecord>& session, struct stat* judged) {
  std::vector<SavedRecord> records;
  if (session) records.push_back(*session);
  // What the session wrote and finds as it left it is judged from what it knows alone.
  if (!session || session->version != platform::sys::VersionOf(st))
    if (const std::optional<SavedRecord> stored = StoredRecord(picture, SavedKind::kPicture)) records.push_back(*stored);
  return HoldsRecorded(picture, st, records, RecordedAs::kItsBytes, judged);
}

std::optional<struct stat> ProgramsPictureBeside(const platform::sys::FilePlace& world) {
  if (!world.folder) return std::nullopt;
  const platform::sys::FilePlace picture{world.folder, PictureNameBeside(world.leaf)};
  struct stat st {}, judged {};
  // The settings are read only where a file stands there to be judged.
  if (fstatat(picture.folder->Fd(), picture.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !HoldsProgramsPicture(picture, st, std::nullopt, &judged))
    return std::nullopt;
  return judged;
}

}  // namespace corekit
