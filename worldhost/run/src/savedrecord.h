// What a save wrote as a file of its own: the file's size and SHA-256, recorded in the user's own
// settings under the file's path and what it was written as (a world, a world's picture), so that
// a later session too tells a file this program wrote from one the user put at its name (a photo
// beside the world, a picture copied over the world's in place, a world file kept by hand as
// "<world>~"). A file is the program's only while it holds the bytes recorded; without a record,
// or with one that cannot be read, it is the user's, and kept.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "corekit/sha256.h"
#include "platform/sys/heldfolder.h"

struct WHSavedRecord {
  std::uint64_t size = 0;
  std::string sha256;
  bool operator==(const WHSavedRecord&) const = default;
};

// What a record says a file was written as: one record per path and kind.
enum class WHSavedKind {
  kWorld,    // a world file a save wrote at that path, or the copy "<world>~" of such a file
  kPicture,  // the picture a save wrote beside a world
};

// The record of a file of these bytes.
WHSavedRecord WHSavedRecordOf(const void* bytes, std::size_t size);
// A stream that writes to the file open as fd, and is the descriptor's owner once made (closing
// it closes fd), recording every byte it wrote where asked (recording): a save knows what it wrote
// from the bytes at hand, never by reading its file again. Where it stands (ftell) is what it wrote.
class WHRecordingStream {
 public:
  WHRecordingStream(int fd, bool recording);  // File() null when it could not be made: fd stays the caller's
  ~WHRecordingStream();
  WHRecordingStream(const WHRecordingStream&) = delete;
  WHRecordingStream& operator=(const WHRecordingStream&) = delete;

  FILE* File() const { return file_; }
  // The record of what it wrote; once the stream is flushed, of the whole file. Recording only.
  WHSavedRecord Record() const;
  void Close();

 private:
  struct Written {
    int fd;
    bool recording;
    std::uint64_t size = 0;
    corekit::Sha256 sha;
  };
  Written written_;
  std::vector<char> buffer_;
  FILE* file_ = nullptr;
};
// The record the user's settings hold for the file at the place, of that kind, if any.
std::optional<WHSavedRecord> WHStoredRecord(const platform::sys::FilePlace& file, WHSavedKind kind);
// Records the file written at the place; false when the settings could not take it.
bool WHStoreRecord(const platform::sys::FilePlace& file, WHSavedKind kind, const WHSavedRecord& record);
// Drops the record of the file at the place: what stands there now is no longer the program's.
void WHForgetRecord(const platform::sys::FilePlace& file, WHSavedKind kind);
// Whether the plain file of the user's own at the place, as lstat found it there (st), holds the
// bytes one of the records describes; then *judged takes it as it stood once its bytes were read,
// unchanged while they were.
bool WHHoldsRecorded(const platform::sys::FilePlace& file, const struct stat& st,
                     const std::vector<WHSavedRecord>& records, struct stat* judged);
