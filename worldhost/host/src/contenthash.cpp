#include "contenthash.h"

#include "corekit/sha256.h"
#include "platform/sys/readfile.h"

std::string WHSha256(const void* data, std::size_t size) { return corekit::Sha256Hex(data, size); }

bool WHReadFileBytes(const char* path, std::vector<char>* bytes) {
  return path && *path && bytes && platform::sys::ReadRegularFile(path, bytes);
}

FILE* WHOpenBytes(std::vector<char>& bytes) { return fmemopen(bytes.data(), bytes.size(), "rb"); }

std::string WHFileSha256(const char* path) {
  std::vector<char> content;
  if (!WHReadFileBytes(path, &content)) return "";
  return WHSha256(content.data(), content.size());
}
