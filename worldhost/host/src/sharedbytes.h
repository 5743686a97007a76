// Content files read once while what was read is in use: the items of a world often play one
// recording, and each reading it for itself would hold as many copies of it. The bytes come with
// the SHA-256 taken of them, so that whatever is judged by the hash is exactly what is played.
// The files of one kind are also held to a total between them: many items may each play a file of
// their own, and the bound of one file alone would let them hold as many files as there are items.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct WHSharedBytes {
  std::shared_ptr<const std::vector<char>> bytes{};  // nullptr when the file cannot be read or held
  std::string sha256{};
  bool pastTotal = false;  // refused: holding it would take the files held past their total
};

class WHSharedFiles {
 public:
  // Each file read to at most mostPerFile bytes (else unreadable, as WHReadFileBytes), and at most
  // mostHeld bytes held by all of them together.
  WHSharedFiles(std::uint64_t mostPerFile, std::uint64_t mostHeld);
  ~WHSharedFiles();
  WHSharedFiles(const WHSharedFiles&) = delete;
  WHSharedFiles& operator=(const WHSharedFiles&) = delete;

  // The regular file's bytes and their hash. While bytes read from the same file (device and
  // inode) with the same size and times of change are held anywhere, those are shared and count
  // once; otherwise the file is read afresh, unless that would take the bytes held past the total.
  WHSharedBytes Read(const char* path);

  // What the files read are holding now; each gives its bytes back when the last one using it
  // lets it go.
  std::uint64_t HeldBytes() const;

 private:
  struct State;
  std::unique_ptr<State> state_;  // the files held and the count of their bytes
};
