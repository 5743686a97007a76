/*
 * Hashes bytes through corekit, and a file by reading it whole in binary mode first.
 */
#include "contenthash.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "corekit/sha256.h"

std::string WHSha256(const void* data, std::size_t size) { return corekit::Sha256Hex(data, size); }

std::string WHFileSha256(const char* path) {
  if (!path) return "";
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  const std::vector<char> content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A read that breaks off gives "", never a partial hash.
  if (in.bad()) return "";
  return WHSha256(content.data(), content.size());
}
