// SHA-256 of a file's content, as 64 lower-case hexadecimal digits, and a file read whole, so
// that what is hashed is exactly what gets parsed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/sys/readfile.h"

// "" when the file cannot be read, or is or grows larger than maxBytes (the bound of its kind). The
// file is hashed as it is read, never held whole.
std::string WHFileSha256(const char* path, std::uint64_t maxBytes = platform::sys::kMostContentFileBytes);
// The regular file the name leads to now, open for reading whatever its size, with which version
// of which file it is (taken from the descriptor that is read); file null when there is none. A
// reader meeting one file under several names can tell by the version, before it reads anything,
// that it has read it already, and count it once.
struct WHOpenedFile {
  std::unique_ptr<FILE, int (*)(FILE*)> file{nullptr, &std::fclose};
  platform::sys::FileVersion version;
};
WHOpenedFile WHOpenVersioned(const char* path);
// As WHFileSha256, from the file opened: one larger than maxBytes is not read at all. read, when
// given, takes how many bytes were read.
std::string WHSha256OfOpened(const WHOpenedFile& opened, std::uint64_t maxBytes, std::uint64_t* read = nullptr);
// Of bytes in memory.
std::string WHSha256(const void* data, std::size_t size);
// The file's bytes (a stored path); false, with errno set, when it cannot be read: when it is no
// regular file (a device or a pipe reads as unreadable at once), when it is or grows larger than
// maxBytes (the bound of its kind, corekit/contentbounds.h), or when there is no memory for it.
// identity, when given, takes which file the bytes came from.
bool WHReadFileBytes(const char* path, std::vector<char>* bytes,
                     std::uint64_t maxBytes = platform::sys::kMostContentFileBytes,
                     platform::sys::FileIdentity* identity = nullptr);
// A read-only stream over bytes (which must outlive it), for the readers that take a FILE.
FILE* WHOpenBytes(std::vector<char>& bytes);
