// What a save wrote as a world's picture: the picture's size and SHA-256, recorded in the user's own
// settings under the picture's path, so that a later session too tells the picture this program
// wrote from a file the user put at its name (a photo beside the world, a picture copied over the
// world's in place). A file is the program's picture only while it holds the bytes recorded;
// without a record, or with one that cannot be read, it is the user's, and kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/heldfolder.h"

struct WHPictureRecord {
  std::uint64_t size = 0;
  std::string sha256;
  bool operator==(const WHPictureRecord&) const = default;
};

// The record of a picture of these bytes.
WHPictureRecord WHPictureRecordOf(const std::vector<char>& bytes);
// The record the user's settings hold for the picture at the place, if any.
std::optional<WHPictureRecord> WHStoredPictureRecord(const platform::sys::FilePlace& picture);
// Records the picture written at the place; false when the settings could not take it.
bool WHStorePictureRecord(const platform::sys::FilePlace& picture, const WHPictureRecord& record);
// Whether the file open as fd (for reading) holds the bytes one of the records describes.
bool WHHoldsRecordedPicture(int fd, const std::vector<WHPictureRecord>& records);
