#include "savedrecord.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "corekit/sha256.h"
#include "platform/sys/keptcopy.h"
#include "platform/sys/readfile.h"

namespace {

constexpr std::size_t kShaDigits = 64;
constexpr std::size_t kReadPiece = 65536;
constexpr std::size_t kWriteBuffer = 65536;

// The settings key a kind's records are stored under, one value a path.
const char* KeyOf(WHSavedKind kind) {
  switch (kind) {
    case WHSavedKind::kWorld: return RU_REG_USER_KEY "\\WorldSaves";
    case WHSavedKind::kPicture: break;
  }
  return RU_REG_USER_KEY "\\WorldPictures";
}

// The name a file's record is stored under: its path where its folder is now; "" when that cannot
// be told (the folder was deleted).
std::string RecordName(const platform::sys::FilePlace& file) {
  if (!file.folder) return "";
  const std::string where = file.folder->WhereNow();
  if (where.empty() || where.front() != '/') return "";
  return (where == "/" ? "" : where) + "/" + file.leaf;
}

// The record of the open file's bytes from its start to its end, read no further than most bytes
// (past them: nullopt, as on a failed read).
std::optional<WHSavedRecord> RecordOfBytesAt(int fd, std::uint64_t most) {
  corekit::Sha256 sha;
  std::uint64_t total = 0;
  char buffer[kReadPiece];
  for (off_t at = 0;;) {
    const ssize_t n = pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    if (total + static_cast<std::uint64_t>(n) > most) return std::nullopt;
    sha.Add(buffer, static_cast<std::size_t>(n));
    total += static_cast<std::uint64_t>(n);
    at += n;
  }
  return WHSavedRecord{total, sha.Hex()};
}

}  // namespace

WHSavedRecord WHSavedRecordOf(const void* bytes, std::size_t size) { return {size, corekit::Sha256Hex(bytes, size)}; }

WHRecordingStream::WHRecordingStream(int fd, bool recording)
    : written_{fd, recording, 0, {}}, buffer_(kWriteBuffer) {
  if (fd < 0) return;
  cookie_io_functions_t writes{};
  writes.write = [](void* cookie, const char* bytes, size_t size) -> ssize_t {
    Written& written = *static_cast<Written*>(cookie);
    // Whole, or short where the write failed (errno says why), which the stream takes as its error.
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = write(written.fd, bytes + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (written.recording) written.sha.Add(bytes, done);
    written.size += done;
    return static_cast<ssize_t>(done);
  };
  // Where the stream stands is what it wrote: the only place it is asked for.
  writes.seek = [](void* cookie, off64_t* offset, int whence) {
    if (whence != SEEK_CUR || *offset != 0) return -1;
    *offset = static_cast<off64_t>(static_cast<Written*>(cookie)->size);
    return 0;
  };
  writes.close = [](void* cookie) { return close(static_cast<Written*>(cookie)->fd); };
  file_ = fopencookie(&written_, "wb", writes);
  if (file_) std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
}

WHRecordingStream::~WHRecordingStream() { Close(); }

void WHRecordingStream::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

WHSavedRecord WHRecordingStream::Record() const {
  corekit::Sha256 sha = written_.sha;  // the digest spends its object; the stream may write on
  return {written_.size, sha.Hex()};
}

std::optional<WHSavedRecord> WHStoredRecord(const platform::sys::FilePlace& file, WHSavedKind kind) {
  const std::string name = RecordName(file);
  char text[RU_MAX_PATH + 1] = "";
  if (name.empty() || !RUGetRegText(HKEY_CURRENT_USER, KeyOf(kind), name.c_str(), text)) return std::nullopt;
  // "<size> <sha256>": anything else is no record.
  std::uint64_t size = 0;
  char sha[kShaDigits + 2] = "";
  int end = 0;
  if (std::sscanf(text, "%" SCNu64 " %65[0-9a-f]%n", &size, sha, &end) != 2 || text[end] != '\0' ||
      std::string(sha).size() != kShaDigits)
    return std::nullopt;
  return WHSavedRecord{size, sha};
}

bool WHStoreRecord(const platform::sys::FilePlace& file, WHSavedKind kind, const WHSavedRecord& record) {
  const std::string name = RecordName(file);
  const std::string value = std::to_string(record.size) + " " + record.sha256;
  return !name.empty() && RUSetRegText(HKEY_CURRENT_USER, KeyOf(kind), name.c_str(), value.c_str());
}

void WHForgetRecord(const platform::sys::FilePlace& file, WHSavedKind kind) {
  // An empty value is no record; one that is not there stays so.
  const std::string name = RecordName(file);
  if (!name.empty() && WHStoredRecord(file, kind)) RUSetRegText(HKEY_CURRENT_USER, KeyOf(kind), name.c_str(), "");
}

bool WHHoldsRecorded(const platform::sys::FilePlace& file, const struct stat& st,
                     const std::vector<WHSavedRecord>& records, struct stat* judged) {
  if (!file.folder || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) return false;
  const auto sized = [&](const WHSavedRecord& record) { return record.size == static_cast<std::uint64_t>(st.st_size); };
  if (std::none_of(records.begin(), records.end(), sized)) return false;
  const int fd = openat(file.folder->Fd(), file.leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  // Read to its end, whatever its size said (bytes written meanwhile count), and no further than
  // the largest file recorded.
  const std::uint64_t most =
      std::max_element(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.size < b.size; })->size;
  struct stat before {};
  std::optional<WHSavedRecord> read;
  // The file looked at, and unchanged while it was read.
  const bool holds = fstat(fd, &before) == 0 && platform::sys::IdentityOf(before) == platform::sys::IdentityOf(st) &&
                     (read = RecordOfBytesAt(fd, most)) &&
                     std::find(records.begin(), records.end(), *read) != records.end() && fstat(fd, judged) == 0 &&
                     platform::sys::SameAsJudged(*judged, before);
  close(fd);
  return holds;
}
