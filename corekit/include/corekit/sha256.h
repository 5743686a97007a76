// SHA-256 of bytes, fed in pieces of any size, as 64 lower-case hexadecimal digits. Finds damaged
// or changed content; a digest kept beside what it guards does not stop someone who can change both.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace corekit {

class Sha256 {
 public:
  Sha256();
  void Add(const void* data, std::size_t size);
  // The digest of everything added; the object is spent afterwards.
  std::string Hex();

 private:
  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> pending_{};
  std::size_t pendingSize_ = 0;
  uint64_t total_ = 0;
};

std::string Sha256Hex(const void* data, std::size_t size);

}  // namespace corekit
