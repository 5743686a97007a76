// Content files read once while what was read is in use: the items of a world often play one
// recording, and each reading it for itself would hold as many copies of it. The bytes come with
// the SHA-256 taken of them, so that whatever is judged by the hash is exactly what is played.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct WHSharedBytes {
  std::shared_ptr<const std::vector<char>> bytes;  // nullptr when the file cannot be read
  std::string sha256;
};

// The regular file's bytes (at most maxBytes, else unreadable, as WHReadFileBytes) and their hash.
// While bytes read from the same file (device and inode) with the same size and times of change
// are held anywhere, those are shared; otherwise the file is read afresh.
WHSharedBytes WHReadSharedFile(const char* path, std::uint64_t maxBytes);

// A read-only stream over shared bytes that holds them until it is closed; nullptr when it cannot
// be made.
FILE* WHOpenSharedBytes(std::shared_ptr<const std::vector<char>> bytes);
