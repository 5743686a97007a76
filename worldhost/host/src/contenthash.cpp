#include "contenthash.h"

#include <algorithm>
#include <memory>

#include "corekit/sha256.h"
#include "platform/sys/readfile.h"

std::string WHSha256(const void* data, std::size_t size) { return corekit::Sha256Hex(data, size); }

bool WHReadFileBytes(const char* path, std::vector<char>* bytes, std::uint64_t maxBytes,
                     platform::sys::FileIdentity* identity) {
  return path && *path && bytes && platform::sys::ReadRegularFile(path, bytes, maxBytes, identity);
}

FILE* WHOpenBytes(std::vector<char>& bytes) { return fmemopen(bytes.data(), bytes.size(), "rb"); }

WHFileToHash::WHFileToHash(const char* path)
    : file_(path && *path ? platform::sys::OpenRegularFile(path, platform::sys::kAnySize) : nullptr, &std::fclose) {}

bool WHFileToHash::Version(platform::sys::FileVersion* version) const {
  return file_ && platform::sys::VersionOfOpenFile(fileno(file_.get()), version);
}

std::string WHFileToHash::Sha256(std::uint64_t maxBytes, std::uint64_t* read) {
  if (read) *read = 0;
  platform::sys::FileVersion version;
  if (!Version(&version) || static_cast<std::uint64_t>(version.size) > maxBytes) return "";
  corekit::Sha256 sha;
  char buffer[65536];
  std::uint64_t total = 0;
  // A file that grows past the bound while it is read, or says it is empty and never ends (as files
  // of /proc do), is refused once it passes it, having read no more than one byte past it.
  const auto want = [&] { return maxBytes - total >= sizeof buffer ? sizeof buffer : maxBytes - total + 1; };
  for (std::size_t n; (n = std::fread(buffer, 1, want(), file_.get())) > 0;) {
    total += n;
    if (read) *read = std::min(total, maxBytes);
    if (total > maxBytes) return "";
    sha.Add(buffer, n);
  }
  return std::ferror(file_.get()) ? "" : sha.Hex();
}

std::string WHFileSha256(const char* path, std::uint64_t maxBytes, std::uint64_t* read) {
  return WHFileToHash(path).Sha256(maxBytes, read);
}
