#include "contenthash.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "corekit/sha256.h"
#include "platform/sys/readfile.h"

std::string WHSha256(const void* data, std::size_t size) { return corekit::Sha256Hex(data, size); }

bool WHReadFileBytes(const char* path, std::vector<char>* bytes, std::uint64_t maxBytes,
                     platform::sys::FileIdentity* identity) {
  return path && *path && bytes && platform::sys::ReadRegularFile(path, bytes, maxBytes, identity);
}

FILE* WHOpenBytes(std::vector<char>& bytes) { return fmemopen(bytes.data(), bytes.size(), "rb"); }

FILE* WHOpenCopyOfBytes(const std::vector<char>& bytes) {
  // A buffer of the stream's own (at least one byte: an empty one is refused), written and then
  // read from its start; reads end where the writing did.
  FILE* stream = fmemopen(nullptr, std::max<std::size_t>(bytes.size(), 1), "w+");
  if (!stream) return nullptr;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() || std::fseek(stream, 0, SEEK_SET) != 0) {
    std::fclose(stream);
    return nullptr;
  }
  return stream;
}

std::string WHFileSha256(const char* path, std::uint64_t maxBytes) {
  if (!path || !*path) return "";
  const std::unique_ptr<FILE, int (*)(FILE*)> file(platform::sys::OpenRegularFile(path, maxBytes), &std::fclose);
  if (!file) return "";
  corekit::Sha256 sha;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) sha.Add(buffer, n);
  return std::ferror(file.get()) ? "" : sha.Hex();
}
