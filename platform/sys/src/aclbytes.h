// A file's access ACL (and a folder's default ACL) as the system hands it out in its extended
// attribute: a header holding the version, then entries of a tag, the permissions and the id of the
// user or group named, all little-endian whatever the machine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::sys::acl {

constexpr const char* kAttribute = "system.posix_acl_access";
constexpr const char* kDefaultAttribute = "system.posix_acl_default";
constexpr std::uint32_t kVersion = 2;
constexpr std::size_t kHeaderBytes = 4, kEntryBytes = 8;
// Where an entry holds its fields, and how many bytes each takes.
constexpr std::size_t kTagAt = 0, kTagBytes = 2, kPermAt = 2, kPermBytes = 2, kIdAt = 4, kIdBytes = 4;
constexpr unsigned kUserObject = 0x01, kUser = 0x02, kGroupObject = 0x04, kGroup = 0x08, kMask = 0x10, kOther = 0x20;
constexpr unsigned kRead = 0x04, kWrite = 0x02;

// Whether size bytes can hold a header and whole entries.
constexpr bool WholeEntries(std::size_t size) {
  return size >= kHeaderBytes && (size - kHeaderBytes) % kEntryBytes == 0;
}

inline std::uint32_t ReadLittle(const unsigned char* bytes, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = count; i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

inline void WriteLittle(unsigned char* bytes, std::uint32_t value, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, value >>= 8) bytes[i] = static_cast<unsigned char>(value & 0xff);
}

}  // namespace platform::sys::acl
