#include "contenthash.h"

#include <memory>

#include "corekit/sha256.h"
#include "platform/sys/readfile.h"

std::string WHSha256(const void* data, std::size_t size) { return corekit::Sha256Hex(data, size); }

bool WHReadFileBytes(const char* path, std::vector<char>* bytes, std::uint64_t maxBytes,
                     platform::sys::FileIdentity* identity) {
  return path && *path && bytes && platform::sys::ReadRegularFile(path, bytes, maxBytes, identity);
}

FILE* WHOpenBytes(std::vector<char>& bytes) { return fmemopen(bytes.data(), bytes.size(), "rb"); }

std::string WHFileSha256(const char* path, std::uint64_t maxBytes, std::uint64_t* read) {
  if (read) *read = 0;
  if (!path || !*path) return "";
  const std::unique_ptr<FILE, int (*)(FILE*)> file(platform::sys::OpenRegularFile(path, maxBytes), &std::fclose);
  if (!file) return "";
  corekit::Sha256 sha;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) {
    sha.Add(buffer, n);
    if (read) *read += n;
  }
  return std::ferror(file.get()) ? "" : sha.Hex();
}
