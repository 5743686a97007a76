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

WHOpenedFile WHOpenVersioned(const char* path) {
  WHOpenedFile opened;
  if (!path || !*path) return opened;
  opened.file.reset(platform::sys::OpenRegularFile(path, platform::sys::kAnySize));
  if (opened.file && !platform::sys::VersionOfOpenFile(fileno(opened.file.get()), &opened.version))
    opened.file.reset();
  return opened;
}

std::string WHSha256OfOpened(const WHOpenedFile& opened, std::uint64_t maxBytes, std::uint64_t* read) {
  if (read) *read = 0;
  if (!opened.file || static_cast<std::uint64_t>(opened.version.size) > maxBytes) return "";
  corekit::Sha256 sha;
  char buffer[65536];
  std::uint64_t total = 0;
  // A file that grows past the bound while it is read, or says it is empty and never ends (as files
  // of /proc do), is refused once it passes it, having read no more than one byte past it.
  const auto want = [&] { return maxBytes - total >= sizeof buffer ? sizeof buffer : maxBytes - total + 1; };
  for (std::size_t n; (n = std::fread(buffer, 1, want(), opened.file.get())) > 0;) {
    total += n;
    if (read) *read = std::min(total, maxBytes);
    if (total > maxBytes) return "";
    sha.Add(buffer, n);
  }
  return std::ferror(opened.file.get()) ? "" : sha.Hex();
}

std::string WHFileSha256(const char* path, std::uint64_t maxBytes) {
  return WHSha256OfOpened(WHOpenVersioned(path), maxBytes);
}
