/*
 * Reduces a picture to its byte count and SHA-256, keeps that pair as one text value in the user's
 * settings, and tests an open file against a list of such pairs. Storing and looking up both build
 * the value's name with RecordName, so a record is found again only while the folder's path is
 * unchanged. The file test works on the caller's descriptor and records alone and does not consult
 * the settings.
 */
#include "picturerecord.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "corekit/sha256.h"

namespace {

constexpr const char* kPicturesKey = RU_REG_USER_KEY "\\WorldPictures";
constexpr std::size_t kShaDigits = 64;

// The name a picture's record is stored under: its path where its folder is now; "" when that
// cannot be told (the folder was deleted).
std::string RecordName(const platform::sys::FilePlace& picture) {
  if (!picture.folder) return "";
  const std::string where = picture.folder->WhereNow();
  if (where.empty() || where.front() != '/') return "";
  // A root folder adds nothing, so "a.bmp" there becomes "/a.bmp", not "//a.bmp".
  return (where == "/" ? "" : where) + "/" + picture.leaf;
}

}  // namespace

WHPictureRecord WHPictureRecordOf(const std::vector<char>& bytes) {
  return {bytes.size(), corekit::Sha256Hex(bytes.data(), bytes.size())};
}

std::optional<WHPictureRecord> WHStoredPictureRecord(const platform::sys::FilePlace& picture) {
  const std::string name = RecordName(picture);
  char text[RU_MAX_PATH + 1] = "";
  if (name.empty() || !RUGetRegText(HKEY_CURRENT_USER, kPicturesKey, name.c_str(), text)) return std::nullopt;
  // "<size> <sha256>": anything else is no record.
  std::uint64_t size = 0;
  // Holds 65 digits and the terminator, so a hash one digit too long fails the length test.
  char sha[kShaDigits + 2] = "";
  int end = 0;
  // %n is not counted in sscanf's result, hence 2; text[end] then shows whether anything trails
  // the hash.
  if (std::sscanf(text, "%" SCNu64 " %65[0-9a-f]%n", &size, sha, &end) != 2 || text[end] != '\0' ||
      std::string(sha).size() != kShaDigits)
    return std::nullopt;
  return WHPictureRecord{size, sha};
}

bool WHStorePictureRecord(const platform::sys::FilePlace& picture, const WHPictureRecord& record) {
  const std::string name = RecordName(picture);
  const std::string value = std::to_string(record.size) + " " + record.sha256;
  return !name.empty() && RUSetRegText(HKEY_CURRENT_USER, kPicturesKey, name.c_str(), value.c_str());
}

bool WHHoldsRecordedPicture(int fd, const std::vector<WHPictureRecord>& records) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const auto sized = [&](const WHPictureRecord& record) { return record.size == static_cast<std::uint64_t>(st.st_size); };
  // Spares hashing when no size matches, and guarantees that max_element below has a record to
  // point to.
  if (std::none_of(records.begin(), records.end(), sized)) return false;
  // Read to its end, whatever its size said (bytes written meanwhile count), and no further than
  // the largest picture recorded.
  const std::uint64_t most =
      std::max_element(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.size < b.size; })->size;
  corekit::Sha256 sha;
  std::uint64_t total = 0;
  char buffer[65536];
  for (off_t at = 0;;) {
    // pread leaves the descriptor's own file position where the caller had it.
    const ssize_t n = pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (total + static_cast<std::uint64_t>(n) > most) return false;
    sha.Add(buffer, static_cast<std::size_t>(n));
    total += static_cast<std::uint64_t>(n);
    at += n;
  }
  const std::string hex = sha.Hex();
  // Compares the bytes actually read, since the length may have changed after fstat; both values
  // must match the same record.
  return std::any_of(records.begin(), records.end(),
                     [&](const WHPictureRecord& record) { return record.size == total && record.sha256 == hex; });
}
